import type { ComposerProps } from "./types";

/** Placeholder until the composer lands. */
export function Composer(props: ComposerProps) {
  void props;
  return null;
}
