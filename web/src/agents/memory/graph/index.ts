// The memory graph tab.
export function GraphTab(): null {
  return null;
}
