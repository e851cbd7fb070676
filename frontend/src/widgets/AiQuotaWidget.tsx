export function AiQuotaWidget() {
  return null;
}
