export const paths: { tool: string; json: string; ts: string };
export function typeText(type: unknown): string;
export function contractTs(contract: unknown): Promise<string>;
export function nativeContractText(): string;
