// Placeholder until the window's views land.
export function KnockPanel(_props: { compact?: boolean }) {
  return null;
}
