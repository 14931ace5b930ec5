// Placeholder until the window host lands.
export function HuddleWindowHost() {
  return null;
}
