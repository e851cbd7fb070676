export function MiniTerminalWidget() {
  return null;
}
