export function MediaPlayerWidget() {
  return null;
}
