// What every section of a relay card is given, and the frame each one is drawn in.
import { useState, type ReactNode } from "react";
import { Button, IconButton } from "../../ui";
import type { RelaysClient } from "../client";
import type { IssuedSecret, Relay } from "../types";
import type { Viewer } from "./cardLogic";
import type { RunChange } from "./useRelayRun";

export interface CardContext {
  relay: Relay;
  api: RelaysClient;
  /** Permissions, webhook events, commands, message actions and sharing. */
  full: boolean;
  viewer: Viewer;
  run: RunChange;
  busy: boolean;
  relayDms: boolean;
  messageActions: boolean;
  roomName: (id: string) => string | undefined;
  onChanged: (relay: Relay | null) => void;
  /** The relay from the answer of a call that leaves message actions out (see keepUnsaid). */
  fromAnswer: (answer: Relay) => Relay;
  onSecret: (secret: IssuedSecret) => void;
}

export function CardSection({
  title,
  hint,
  children,
  name,
}: {
  title: string;
  hint?: ReactNode;
  children?: ReactNode;
  /** The section's data-section, for styles and tests. */
  name: string;
}) {
  return (
    <section className="pm-relay-item__section" data-section={name} aria-label={title}>
      <h4 className="pm-relay-item__title">{title}</h4>
      {hint && <p className="pm-relay-item__hint">{hint}</p>}
      {children}
    </section>
  );
}

/** A stable key for rows that are edited before they have ids of their own. */
let nextRow = 0;
function rowKey(): string {
  nextRow += 1;
  return `row-${nextRow}`;
}

export type Draft<T> = T & { key: string };

/** A list edited in place before it is saved: rows keep their keys while their fields change. */
export function useDraftRows<T extends object>(saved: readonly T[]) {
  const [rows, setRows] = useState<Draft<T>[]>(() => saved.map((r) => ({ ...r, key: rowKey() })));
  return {
    rows,
    edit: (key: string, change: Partial<T>) =>
      setRows((list) => list.map((r) => (r.key === key ? { ...r, ...change } : r))),
    add: (row: T) => setRows((list) => [...list, { ...row, key: rowKey() }]),
    remove: (key: string) => setRows((list) => list.filter((r) => r.key !== key)),
  };
}

/** A draft row's remove button. */
export function RemoveRow({ label, onClick }: { label: string; onClick: () => void }) {
  return <IconButton icon="x" size="sm" label={label} onClick={onClick} />;
}

/** Under an edited list: add a row, and save the list. */
export function DraftFoot(p: {
  addLabel: string;
  canAdd?: boolean;
  onAdd: () => void;
  saveLabel: string;
  canSave: boolean;
  onSave: () => void;
}) {
  return (
    <div className="pm-relay-item__row-actions">
      <Button
        size="sm"
        variant="secondary"
        icon="plus"
        disabled={p.canAdd === false}
        onClick={p.onAdd}
      >
        {p.addLabel}
      </Button>
      <Button size="sm" disabled={!p.canSave} onClick={p.onSave}>
        {p.saveLabel}
      </Button>
    </div>
  );
}
