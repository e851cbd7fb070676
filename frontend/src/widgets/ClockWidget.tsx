export function ClockWidget() {
  return null;
}
