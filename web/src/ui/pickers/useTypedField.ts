import { useState } from "react";
import type { Commit } from "../../lib/dates";

/**
 * Typed text in a picker field: kept as a draft until committed, then either applied or
 * turned into an error that marks the field and goes to onInvalid.
 */
export function useTypedField<T>(
  read: (text: string) => Commit<T>,
  onChange: (value: T | null) => void,
  onInvalid?: (error: string | null) => void,
) {
  const [draft, setDraft] = useState<string | null>(null);
  const [error, setError] = useState<string | null>(null);

  const report = (e: string | null) => {
    setError(e);
    onInvalid?.(e);
  };

  /** Applies a value chosen from the pop-up. */
  const take = (value: T | null) => {
    setDraft(null);
    report(null);
    onChange(value);
  };

  /** Applies the draft; returns false when it was refused. */
  const commit = (): boolean => {
    if (draft === null) return true;
    const result = read(draft);
    if (result.error !== null) {
      report(result.error);
      return false;
    }
    take(result.value);
    return true;
  };

  /** Drops the draft and any error it caused. */
  const discard = () => {
    setDraft(null);
    report(null);
  };

  return { draft, setDraft, error, commit, take, discard };
}
