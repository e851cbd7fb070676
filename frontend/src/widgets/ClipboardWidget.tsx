export function ClipboardWidget() {
  return null;
}
