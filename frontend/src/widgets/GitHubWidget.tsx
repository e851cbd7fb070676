export function GitHubWidget() {
  return null;
}
