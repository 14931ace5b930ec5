// Name/value pairs with secret values (environment variables, headers): rows as a form edits
// them, and what is sent for them.

export interface PairRow {
  key: string;
  value: string;
  /** The server holds a value for this name; the name can't be changed. */
  saved: boolean;
}

/** A row with a stable identity while the form lives. */
export interface EditedPair extends PairRow {
  uid: number;
}

export interface PairBody {
  key: string;
  /** null keeps the value the server holds. */
  value: string | null;
}

/** Saved names as rows with empty values, for editing. */
export function savedPairs(pairs: readonly { key: string }[]): PairRow[] {
  return pairs.map((p) => ({ key: p.key, value: "", saved: true }));
}

/** Rows numbered for the editor. */
export function withUids(rows: readonly PairRow[]): EditedPair[] {
  return rows.map((row, uid) => ({ ...row, uid }));
}

export interface PairBodyOptions {
  /** What an empty value of a row that isn't saved yet sends; null by default. */
  unsavedEmpty?: "" | null;
}

/** The rows with a name, trimmed; an empty value is null (kept), never "" for a saved one. */
export function pairBodies(
  rows: readonly PairRow[],
  { unsavedEmpty = null }: PairBodyOptions = {},
): PairBody[] {
  return rows
    .filter((row) => row.key.trim())
    .map((row) => ({
      key: row.key.trim(),
      value: row.value !== "" ? row.value : row.saved ? null : unsavedEmpty,
    }));
}
