export function PomodoroWidget() {
  return null;
}
