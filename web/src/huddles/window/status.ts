// Placeholder until the window's views land.
export interface StatusLine {
  text: string;
  tone: "normal" | "warning" | "error";
  /** The alone countdown offers "Stay". */
  stay?: boolean;
}

export function useStatusLine(): StatusLine | null {
  return null;
}
