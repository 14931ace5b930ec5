// The recall test tab.
export function RecallTab(): null {
  return null;
}
