// The draft's rules, apart from React: what is dirty, what a save sends, how a changed saved
// agent carries into the form.
import type { Member } from "../../lib/api/types";
import { NAME_MISSING } from "../admin/errors";
import { agentRecord, NEW_AGENT_SETTINGS } from "../admin/types";
import type { DraftErrors, DraftField, DraftSection, DraftValues } from "./types";
import { DRAFT_FIELDS } from "./types";

export const MAX_STARTERS = 4;

const ALL_FIELDS = Object.values(DRAFT_FIELDS).flat();

/** JSON with object keys in order, so {a, b} and {b, a} read the same. */
export function stableJson(value: unknown): string {
  return JSON.stringify(value, (_key, v: unknown) =>
    v && typeof v === "object" && !Array.isArray(v)
      ? Object.fromEntries(
          Object.keys(v)
            .sort()
            .map((k) => [k, (v as Record<string, unknown>)[k]]),
        )
      : v,
  );
}

export const sameValue = (a: unknown, b: unknown) => stableJson(a) === stableJson(b);

/** The form values of an agent as saved; an agent not (yet) in the store reads as blank. */
export function draftValuesOf(member: Member | undefined): DraftValues {
  const record = member ? agentRecord(member) : NEW_AGENT_SETTINGS;
  const values = {} as Record<DraftField, unknown>;
  for (const field of ALL_FIELDS) values[field] = record[field as keyof typeof record];
  values.name = member?.displayName ?? "";
  values.handle = member?.handle ?? "";
  return values as DraftValues;
}

export function dirtyFields(
  values: DraftValues,
  saved: DraftValues,
  section: DraftSection,
): DraftField[] {
  return DRAFT_FIELDS[section].filter((f) => !sameValue(values[f], saved[f]));
}

/** The form after the saved agent changed: untouched fields take the new values. */
export function followSaved(
  values: DraftValues,
  oldSaved: DraftValues,
  newSaved: DraftValues,
): DraftValues {
  const next = { ...values } as Record<DraftField, unknown>;
  for (const field of ALL_FIELDS) {
    if (sameValue(values[field], oldSaved[field])) next[field] = newSaved[field];
  }
  return next as DraftValues;
}

/** Suggested questions as sent: trimmed, emptied ones dropped, at most four. */
export function cleanStarters(starters: readonly string[]): string[] {
  return starters
    .map((s) => s.trim())
    .filter(Boolean)
    .slice(0, MAX_STARTERS);
}

const KEEP_AS_TYPED: ReadonlySet<DraftField> = new Set(["instructions"]);

export type SaveBody =
  { ok: true; body: Partial<DraftValues> } | { ok: false; errors: DraftErrors };

/** What saving a section sends: only its dirty fields, cleaned up; or why it can't be sent. */
export function saveBody(values: DraftValues, saved: DraftValues, section: DraftSection): SaveBody {
  const body: Record<string, unknown> = {};
  for (const field of dirtyFields(values, saved, section)) {
    const value: unknown = values[field];
    if (field === "name") {
      const name = values.name.trim();
      if (!name) return { ok: false, errors: { name: NAME_MISSING } };
      body.name = name;
    } else if (field === "handle") {
      // An emptied handle keeps the one it has.
      const handle = values.handle.trim().replace(/^@/, "");
      if (handle) body.handle = handle;
    } else if (field === "starters") {
      body.starters = cleanStarters(values.starters);
    } else if (typeof value === "string" && !KEEP_AS_TYPED.has(field)) {
      body[field] = value.trim();
    } else {
      body[field] = value;
    }
  }
  return { ok: true, body: body as Partial<DraftValues> };
}

/**
 * The form after a section was saved: that section's fields take the answer unless they were
 * typed into again while it was on its way (`sent` is the form as it was sent); the rest of the
 * form follows the answer as for any change of the saved agent.
 */
export function rebaseSection(
  values: DraftValues,
  sent: DraftValues,
  oldSaved: DraftValues,
  newSaved: DraftValues,
  section: DraftSection,
): DraftValues {
  const next = followSaved(values, oldSaved, newSaved) as Record<DraftField, unknown>;
  for (const field of DRAFT_FIELDS[section]) {
    if (sameValue(values[field], sent[field])) next[field] = newSaved[field];
  }
  return next as DraftValues;
}

/** A section back to its saved values; Runs on also takes back the permission mode a runtime change set. */
export function discardSection(
  values: DraftValues,
  saved: DraftValues,
  section: DraftSection,
): DraftValues {
  const next = { ...values } as Record<DraftField, unknown>;
  for (const field of DRAFT_FIELDS[section]) next[field] = saved[field];
  if (section === "runs-on" && values.runtime !== saved.runtime) {
    next.permissionMode = saved.permissionMode;
  }
  return next as DraftValues;
}

/** The errors left once `fields` were set: typing a name or handle clears their errors and the general one, choosing a computer the computer error. */
export function errorsAfterSet(errors: DraftErrors, fields: readonly string[]): DraftErrors {
  const next = { ...errors };
  if (fields.includes("name")) {
    delete next.name;
    delete next.general;
  }
  if (fields.includes("handle")) {
    delete next.handle;
    delete next.general;
  }
  if (fields.includes("gatewayId")) delete next.computer;
  return next;
}

export const unsavedText = (n: number) => `${n} unsaved ${n === 1 ? "change" : "changes"}`;
