// Placeholder until the invite dialog lands.
export function InviteDialog(_props: { initialTab?: "people" | "agents"; onClose(): void }) {
  return null;
}
