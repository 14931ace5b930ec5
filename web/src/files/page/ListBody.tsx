import type { ReactNode, RefObject } from "react";
import { Button, Skeleton } from "../../ui";
import type { PagedFiles, PagedSnapshot } from "./paged";
import { Sentinel } from "./Sentinel";
import "./page.css";

export interface ListBodyProps {
  list: PagedFiles;
  state: PagedSnapshot;
  /** What an empty answer says. */
  empty: string;
  /** The scrolling element, and how near its end the next page loads. */
  root: RefObject<HTMLElement | null>;
  margin: number;
  /** The rows, once there are any. */
  children: ReactNode;
}

/** A paged list's states around its rows: loading, failed with "Try again", empty, more. */
export function ListBody({ list, state, empty, root, margin, children }: ListBodyProps) {
  const problem = state.error ? (
    <div className="pm-library__problem" role="alert">
      <span>{state.error}</span>
      <Button variant="secondary" size="sm" onClick={() => void list.retry()}>
        Try again
      </Button>
    </div>
  ) : null;
  if (problem && state.files.length === 0) return problem;
  if (state.loading && !state.first) return <Skeleton count={6} label="Loading files" />;
  if (state.files.length === 0) return <p className="pm-library__empty">{empty}</p>;
  return (
    <>
      {children}
      {state.next && !state.error && (
        <Sentinel
          root={root}
          margin={margin}
          armKey={state.files.length}
          onNear={() => void list.more()}
        />
      )}
      {problem}
    </>
  );
}
