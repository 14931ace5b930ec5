// Whether a workspace's GitHub App is connected. The room GitHub tab's repository list answers
// 409 until it is; the app's install flow turns it on.
const connected = new Set<string>();

export function isGithubConnected(workspaceId: string): boolean {
  return connected.has(workspaceId);
}

export function setGithubConnected(workspaceId: string, on: boolean): void {
  if (on) connected.add(workspaceId);
  else connected.delete(workspaceId);
}

/** A reset forgets every connection. */
export function resetGithubLinks(): void {
  connected.clear();
}
