/** The text of a rejection: the message string itself, or an error's message. */
export function errorText(err: unknown): string {
  if (typeof err === 'string') return err;
  if (err instanceof Error) return err.message;
  if (err && typeof err === 'object' && typeof (err as { message?: unknown }).message === 'string') {
    return (err as { message: string }).message;
  }
  return '';
}

/** What a failed paste says when the native side gives no reason. */
export const PASTE_FAILED = 'Falha ao colar no aplicativo ativo.';

/** The native refusal of a library save based on a copy older than another window's save. */
const LIBRARY_CHANGED_ELSEWHERE =
  'A biblioteca de clipboard foi alterada em outra janela; a alteração será aplicada de novo sobre ela.';

/** Start of the native refusal of a library save the dock could not read back. */
const LIBRARY_TOO_LARGE = 'Falha ao salvar biblioteca de clipboard: a biblioteca ficaria com ';

/** True for a library save refused because another window saved since our copy was loaded. */
export function isChangedElsewhere(err: unknown): boolean {
  return errorText(err) === LIBRARY_CHANGED_ELSEWHERE;
}

/** True for a library save the native side refused before writing anything. */
export function isRefusedLibrarySave(err: unknown): boolean {
  return isChangedElsewhere(err) || errorText(err).startsWith(LIBRARY_TOO_LARGE);
}
