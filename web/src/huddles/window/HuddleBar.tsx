// Placeholder until the bar lands.
export function HuddleBar(_props: { rail: boolean }) {
  return null;
}
