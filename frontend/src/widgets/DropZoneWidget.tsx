export function DropZoneWidget() {
  return null;
}
