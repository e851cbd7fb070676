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

/** Start of the native refusal of a library save the dock could not read back. */
const LIBRARY_TOO_LARGE = 'Falha ao salvar biblioteca de clipboard: a biblioteca ficaria com ';

/** The shell's refusal of a command holding a picture it no longer keeps. */
const PICTURE_GONE = 'Uma imagem enviada por esta janela não está mais disponível no Norvix Dock;';

/** True for a library save the native side refused before writing anything. */
export function isRefusedLibrarySave(err: unknown): boolean {
  const text = errorText(err);
  return text.startsWith(LIBRARY_TOO_LARGE) || text.startsWith(PICTURE_GONE);
}
