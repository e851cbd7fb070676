import { describe, expect, it } from 'vitest';
import { calculate, evaluateExpression, isCalculatorQuery } from '../../src/rules/calculator';

describe('calculate', () => {
  const table: Array<[string, string | null]> = [
    ['120 * 4', '480'],
    ['7', null],
    ['12', '12'],
    ['1/0', null],
    ['0 / 0', null],
    ['-1/0', null],
    ['2^10', '8'],
    ['2 ^ 3', '1'],
    ['2.9 ^ 0', '2'],
    ['-2.9 ^ 0', '-2'],
    ['4294967297 ^ 0', '1'],
    ['2147483648 ^ 0', '-2147483648'],
    ['10 % 4', '2'],
    ['5.5 % 2', '1.5'],
    ['-7 % 2', '-1'],
    ['0.1+0.2', '0.30000000000000004'],
    ['2**0.5', '1.4142135623730951'],
    ['2 ** 3 ** 2', '512'],
    ['(-2) ** 2', '4'],
    ['-2 ** 2', null],
    ['- 2 ** 2', null],
    ['-(2) ** 2', null],
    ['2 ** -2', '0.25'],
    ['2 ** -2 ** 2', null],
    ['2 * -3', '-6'],
    ['2 * * 3', null],
    ['2 *** 3', null],
    ['(1+2', null],
    ['1)+(2', '3'],
    ['1+2)', null],
    ['()', null],
    ['(1)(2)', null],
    ['1 2', null],
    ['1 +', null],
    ['* 2', null],
    ['- -3', '3'],
    ['+ +3', '3'],
    ['-+3', '-3'],
    ['--3', null],
    ['++3', null],
    ['3--', null],
    ['3 - -3', '6'],
    ['3--3', null],
    ['007', null],
    ['08', null],
    ['00.5', null],
    ['0.5', '0.5'],
    ['0 + 5', '5'],
    ['5.', '5'],
    ['.5', '0.5'],
    ['5.5.5', null],
    ['..5', null],
    ['1 + .', null],
    ['1000000000000000000000', '1e+21'],
    ['100000000000000000000', '100000000000000000000'],
    ['0.0000001', '1e-7'],
    ['0.000001', '0.000001'],
    ['-0', '0'],
    ['0 * -1', '0'],
    ['1 + 2 * 3', '7'],
    ['(1 + 2) * 3', '9'],
    ['10 - 2 - 3', '5'],
    ['2 ^ 1 + 2', '1'],
    ['8 / 2 / 2', '2'],
    ['  3 *\t4 ', '12'],
    ['abc', null],
    ['1 + a', null],
    ['(', null],
    [')(', null],
  ];
  it.each(table)('%j gives %j', (query, expected) => {
    expect(calculate(query)).toBe(expected);
  });

  it('qualifies only queries of calculator characters longer than one character', () => {
    expect(isCalculatorQuery(' 7 ')).toBe(false);
    expect(isCalculatorQuery('12')).toBe(true);
    expect(isCalculatorQuery('1x')).toBe(false);
    expect(isCalculatorQuery('')).toBe(false);
  });

  it('gives no entry for 10,000 open parentheses, without running out of stack', () => {
    expect(calculate('('.repeat(10000))).toBeNull();
    expect(calculate('('.repeat(10000) + '1')).toBeNull();
  });

  it('reads deep but well-formed nesting', { timeout: 30_000 }, () => {
    expect(evaluateExpression('('.repeat(10000) + '1' + ')'.repeat(10000))).toBe(1);
    expect(calculate('-'.repeat(1).concat(' -'.repeat(5000), ' 1'))).toBe('-1');
  });
});

// The JavaScript engine's own reading of a query: strict code (no legacy octal literals) with one
// more pair of parentheses, as the calculator describes itself. Only this test may do this.
function engine(query: string): string | null {
  if (!isCalculatorQuery(query)) return null;
  let value: unknown;
  try {
    value = new Function(`"use strict"; return (${query});`)();
  } catch {
    return null;
  }
  return typeof value === 'number' && Number.isFinite(value) ? String(value) : null;
}

// Comments (/* and //) and regular expressions (a "/" where an operand belongs) are JavaScript of
// their own and lie outside the calculator's grammar.
function outsideGrammar(query: string): boolean {
  if (query.includes('/*') || query.includes('//')) return true;
  const compact = query.replace(/\s+/g, ' ');
  let prev = '(';
  for (const c of compact) {
    if (c === ' ') continue;
    if (c === '/' && '(+-*/%^'.includes(prev)) return true;
    prev = c;
  }
  return false;
}

// A small deterministic generator, so that a failure can be replayed.
function rng(seed: number) {
  let s = seed >>> 0;
  return () => {
    s = (s + 0x6d2b79f5) >>> 0;
    let t = s;
    t = Math.imul(t ^ (t >>> 15), t | 1);
    t ^= t + Math.imul(t ^ (t >>> 7), t | 61);
    return ((t ^ (t >>> 14)) >>> 0) / 4294967296;
  };
}

const NUMBERS = [
  '0',
  '1',
  '2',
  '3',
  '7',
  '10',
  '12',
  '255',
  '007',
  '08',
  '0.5',
  '.5',
  '5.',
  '1.5',
  '00.5',
  '2.9',
  '4294967296',
  '1000000000000000000000',
  '0.0000001',
  '1.2.3',
  '.',
  '9',
];
const OPERATORS = ['+', '-', '*', '/', '%', '^', '**', '--', '++', '***', '- -', '+ -'];
const SPACES = ['', '', '', ' ', '  ', '\t'];

// An expression built from the grammar, sometimes with one character changed afterwards.
function grammarQuery(next: () => number): string {
  const pick = <T>(list: T[]) => list[Math.floor(next() * list.length)];
  const sp = () => pick(SPACES);
  const expr = (depth: number): string => {
    const r = next();
    if (depth > 4 || r < 0.35) return pick(NUMBERS.slice(0, 17));
    if (r < 0.45) return `${pick(['-', '+', '- ', '+ '])}${sp()}${expr(depth + 1)}`;
    if (r < 0.6) return `(${sp()}${expr(depth + 1)}${sp()})`;
    return `${expr(depth + 1)}${sp()}${pick(['+', '-', '*', '/', '%', '^', '**'])}${sp()}${expr(depth + 1)}`;
  };
  let text = expr(0);
  if (next() < 0.3) {
    const at = Math.floor(next() * (text.length + 1));
    const cut = next() < 0.5 ? 1 : 0;
    text = text.slice(0, at) + pick(['(', ')', '-', '+', '*', '.', '0', '^', '/', ' ']) + text.slice(at + cut);
  }
  return text;
}

function randomQuery(next: () => number): string {
  const pick = <T>(list: T[]) => list[Math.floor(next() * list.length)];
  if (next() < 0.5) return grammarQuery(next);
  const parts: string[] = [];
  const length = 1 + Math.floor(next() * 12);
  let depth = 0;
  for (let i = 0; i < length; i++) {
    const r = next();
    if (r < 0.3) parts.push(pick(NUMBERS));
    else if (r < 0.6) parts.push(pick(OPERATORS));
    else if (r < 0.75) {
      parts.push('(');
      depth++;
    } else if (r < 0.88) {
      parts.push(')');
      depth--;
    } else if (r < 0.94) parts.push(pick(['-', '+', '- ', '+ ']));
    else parts.push(pick(NUMBERS) + pick(OPERATORS) + pick(NUMBERS));
    parts.push(pick(SPACES));
  }
  // Often close what was opened, so that many queries are well formed.
  if (depth > 0 && next() < 0.7) parts.push(')'.repeat(depth));
  return parts.join('');
}

describe('calculate against the JavaScript engine', () => {
  it('agrees on "no entry" versus the exact result text for 12,000 random qualifying queries', () => {
    const next = rng(20261216);
    let compared = 0;
    let withEntry = 0;
    let attempts = 0;
    const disagreements: string[] = [];
    while (compared < 12000 && attempts < 200000) {
      attempts++;
      const query = randomQuery(next);
      if (!isCalculatorQuery(query) || outsideGrammar(query)) continue;
      compared++;
      const ours = calculate(query);
      const theirs = engine(query);
      if (ours !== null) withEntry++;
      if (ours !== theirs && disagreements.length < 10)
        disagreements.push(`${JSON.stringify(query)}: ${ours} vs ${theirs}`);
    }
    expect(disagreements).toEqual([]);
    expect(compared).toBe(12000);
    // Enough of both kinds to mean something.
    expect(withEntry).toBeGreaterThan(1500);
    expect(compared - withEntry).toBeGreaterThan(1500);
  }, 60_000); // well under a second alone; a busy machine may stretch it
});
