// The command palette's calculator: a small arithmetic reader of our own (the page may not use
// eval). It reads the query as JavaScript would read it inside one more pair of parentheses,
// over a small subset: numbers, + - * / % ** ^ and parentheses. The parser keeps its own stacks
// instead of recursing, so any depth of nesting is safe.

const QUALIFYING = /^[0-9+\-*/%^().\s]+$/;

/** True when the trimmed query is longer than one character and uses only calculator characters. */
export function isCalculatorQuery(query: string): boolean {
  const q = query.trim();
  return q.length > 1 && QUALIFYING.test(q);
}

type Op = '+' | '-' | '*' | '/' | '%' | '**' | '^';
type Token = { kind: 'num'; value: number } | { kind: 'op'; op: Op } | { kind: '(' } | { kind: ')' };

const SPACE = /\s/;
const DIGIT = /[0-9]/;

/** Splits the text into tokens, or answers null when it holds something that is no token. */
function tokenize(text: string): Token[] | null {
  const tokens: Token[] = [];
  let i = 0;
  while (i < text.length) {
    const c = text[i];
    if (SPACE.test(c)) {
      i++;
    } else if (DIGIT.test(c) || c === '.') {
      const start = i;
      while (i < text.length && DIGIT.test(text[i])) i++;
      const whole = text.slice(start, i);
      // Two or more digits led by 0 would be a legacy octal or a decimal with a leading zero.
      if (whole.length > 1 && whole[0] === '0') return null;
      if (text[i] === '.') {
        i++;
        const fraction = i;
        while (i < text.length && DIGIT.test(text[i])) i++;
        if (whole === '' && i === fraction) return null; // a lone "."
      }
      tokens.push({ kind: 'num', value: Number(text.slice(start, i)) });
    } else if (c === '(' || c === ')') {
      tokens.push({ kind: c });
      i++;
    } else if (c === '*' && text[i + 1] === '*') {
      tokens.push({ kind: 'op', op: '**' });
      i += 2;
    } else if ((c === '+' || c === '-') && text[i + 1] === c) {
      return null; // ++ and -- are increment and decrement, which a number cannot take
    } else if ('+-*/%^'.includes(c)) {
      tokens.push({ kind: 'op', op: c as Op });
      i++;
    } else {
      return null;
    }
  }
  return tokens;
}

// Binding strength; a prefix sign sits between the products and the power.
const PRECEDENCE: Record<Op, number> = { '^': 1, '+': 2, '-': 2, '*': 3, '/': 3, '%': 3, '**': 5 };
const UNARY_PRECEDENCE = 4;

type Pending = { kind: '(' } | { kind: 'binary'; op: Op } | { kind: 'unary'; op: '+' | '-' };

function apply(op: Op, a: number, b: number): number {
  switch (op) {
    case '+':
      return a + b;
    case '-':
      return a - b;
    case '*':
      return a * b;
    case '/':
      return a / b;
    case '%':
      return a % b;
    case '**':
      return a ** b;
    case '^':
      return a ^ b;
  }
}

function precedence(p: Pending): number {
  if (p.kind === 'binary') return PRECEDENCE[p.op];
  if (p.kind === 'unary') return UNARY_PRECEDENCE;
  return 0;
}

/** The value of the query, or null when it is not well formed. */
export function evaluateExpression(query: string): number | null {
  const inner = tokenize(query);
  if (!inner) return null;
  // One more pair of parentheses around the whole query.
  const tokens: Token[] = [{ kind: '(' }, ...inner, { kind: ')' }];
  const values: number[] = [];
  const pending: Pending[] = [];

  const reduceOne = (): boolean => {
    const top = pending.pop();
    if (!top || top.kind === '(') return false;
    if (top.kind === 'unary') {
      const v = values.pop()!;
      values.push(top.op === '-' ? -v : +v);
    } else {
      const b = values.pop()!;
      const a = values.pop()!;
      values.push(apply(top.op, a, b));
    }
    return true;
  };

  let expectOperand = true;
  for (const token of tokens) {
    if (expectOperand) {
      if (token.kind === 'num') {
        values.push(token.value);
        expectOperand = false;
      } else if (token.kind === '(') {
        pending.push(token);
      } else if (token.kind === 'op' && (token.op === '+' || token.op === '-')) {
        pending.push({ kind: 'unary', op: token.op });
      } else {
        return null; // empty parentheses, a dangling operator
      }
      continue;
    }
    if (token.kind === 'num' || token.kind === '(') return null; // two operands side by side
    if (token.kind === ')') {
      while (pending.length > 0 && pending[pending.length - 1].kind !== '(') reduceOne();
      if (pending.pop()?.kind !== '(') return null;
      continue;
    }
    if (token.op === '**') {
      // A signed operand cannot be raised to a power without parentheses: -2 ** 2.
      if (pending[pending.length - 1]?.kind === 'unary') return null;
    } else {
      const p = PRECEDENCE[token.op];
      while (pending.length > 0 && precedence(pending[pending.length - 1]) >= p) reduceOne();
    }
    pending.push({ kind: 'binary', op: token.op });
    expectOperand = true;
  }
  if (expectOperand) return null;
  // The added parentheses need not pair with each other: 1)+(2 reads as (1)+(2).
  while (pending.length > 0) {
    if (!reduceOne()) return null; // a parenthesis left open
  }
  return values.length === 1 ? values[0] : null;
}

/** The calculator's result text for a query, or null when it gives no entry. */
export function calculate(query: string): string | null {
  if (!isCalculatorQuery(query)) return null;
  const value = evaluateExpression(query);
  if (value === null || !Number.isFinite(value)) return null;
  return String(value); // the standard form; minus zero reads 0
}
