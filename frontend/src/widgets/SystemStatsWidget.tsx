export function SystemStatsWidget() {
  return null;
}
