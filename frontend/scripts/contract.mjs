// The page's copy of the command surface and the events. The native build prints it (build/bin/norvix-dock-contract);
// src/native/contract.json keeps that text and src/native/contract.ts the types made from it, so
// the front end builds without the native side and a unit test catches either copy going stale.
//
//   node scripts/contract.mjs    rewrites both files from the built tool
import { execFileSync } from 'node:child_process';
import { readFileSync, writeFileSync } from 'node:fs';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';
import * as prettier from 'prettier';

const here = dirname(fileURLToPath(import.meta.url));
export const paths = {
  tool: join(here, '../../build/bin/norvix-dock-contract'),
  json: join(here, '../src/native/contract.json'),
  ts: join(here, '../src/native/contract.ts'),
};

const NUMBERS = new Set(['u32', 'u64', 'i32', 'i64', 'f32', 'f64']);

/** The TypeScript type of a type description. */
export function typeText(type) {
  if (typeof type === 'string') {
    if (type === 'string' || type === 'boolean' || type === 'null') return type;
    if (NUMBERS.has(type)) return 'number';
    if (type === 'any') return 'unknown';
    throw new Error(`unknown type ${type}`);
  }
  if ('record' in type) return type.record;
  if ('optional' in type) return `${typeText(type.optional)} | null`;
  if ('array' in type) {
    const item = typeText(type.array);
    return /[ |]/.test(item) ? `(${item})[]` : `${item}[]`;
  }
  if ('tuple' in type) return `[${type.tuple.map(typeText).join(', ')}]`;
  throw new Error(`unknown type ${JSON.stringify(type)}`);
}

function fieldsText(fields) {
  if (fields.length === 0) return 'Record<string, never>';
  const lines = fields.map((f) => `${f.name}${f.required ? '' : '?'}: ${typeText(f.type)};`);
  return `{\n${lines.join('\n')}\n}`;
}

/** contract.ts for a contract, formatted as the tree is. */
export async function contractTs(contract) {
  const out = [
    '// Made by scripts/contract.mjs from contract.json, which the native build prints: do not edit.',
    '// The records as they cross the boundary, each command with its arguments and reply, and each',
    '// event with its payload.',
    '',
  ];
  for (const [name, record] of Object.entries(contract.records)) {
    out.push(`export interface ${name} ${fieldsText(record.fields)}`, '');
  }
  out.push('export interface Commands {');
  for (const c of contract.commands) {
    out.push(`${c.name}: { args: ${fieldsText(c.args)}; reply: ${typeText(c.reply)} };`);
  }
  out.push('}', '', 'export type CommandName = keyof Commands;', '');
  out.push(
    `export const COMMAND_NAMES: readonly CommandName[] = ${JSON.stringify(contract.commands.map((c) => c.name))};`,
    '',
    '/** The events the native side sends, each with its payload. */',
    'export interface Events {',
  );
  for (const e of contract.events) out.push(`${JSON.stringify(e.name)}: ${typeText(e.payload)};`);
  out.push('}', '', 'export type EventName = keyof Events;', '');
  out.push(`export const EVENT_NAMES: readonly EventName[] = ${JSON.stringify(contract.events.map((e) => e.name))};`);
  const options = await prettier.resolveConfig(paths.ts);
  return prettier.format(out.join('\n'), { ...options, filepath: paths.ts });
}

/** The contract as the built tool prints it. */
export function nativeContractText() {
  return execFileSync(paths.tool, { encoding: 'utf8' });
}

if (process.argv[1] && fileURLToPath(import.meta.url) === process.argv[1]) {
  const text = nativeContractText();
  writeFileSync(paths.json, text);
  writeFileSync(paths.ts, await contractTs(JSON.parse(readFileSync(paths.json, 'utf8'))));
  console.log(`wrote ${paths.json} and ${paths.ts}`);
}
