export function WeatherWidget() {
  return null;
}
