// The connection form's draft and what it sends. Typed secrets live only in a draft held in
// memory: a saved name that isn't retyped goes out as null, so the server keeps its value.
import { pairBodies, savedPairs, withUids, type EditedPair } from "../../agents/tools/pairs";
import type {
  Connection,
  ConnectionDefinition,
  ConnectionKind,
  KeyValue,
  Template,
  TemplateField,
  Transport,
} from "./types";

export interface Draft {
  template: string | null;
  kind: ConnectionKind;
  name: string;
  description: string;
  transport: Transport;
  command: string;
  /** One per line. */
  args: string;
  /** One per line, after the template's own arguments. */
  extraArgs: string;
  url: string;
  env: EditedPair[];
  headers: EditedPair[];
  /** Template field values by key. */
  fields: Record<string, string>;
  /** Keys whose values the server holds. */
  saved: string[];
  enabled: boolean;
}

export const DESCRIPTION_MAX = 300;

/** Names are lower case: agents call them as typed here. */
export const connectionName = (typed: string) => typed.toLowerCase();

export function newDraft(kind: ConnectionKind, template: Template | null = null): Draft {
  return {
    template: template?.id ?? null,
    kind,
    name: "",
    description: "",
    transport: template?.transport ?? (kind === "api" ? "http" : "stdio"),
    command: "",
    args: "",
    extraArgs: "",
    url: "",
    env: [],
    headers: [],
    fields: {},
    saved: [],
    enabled: true,
  };
}

/** The connection's arguments without the template's own, each of those taken out once. */
function extraArguments(args: readonly string[], own: readonly string[]): string[] {
  const rest = [...args];
  for (const arg of own) {
    const at = rest.indexOf(arg);
    if (at >= 0) rest.splice(at, 1);
  }
  return rest;
}

/** Where editing starts: saved names with empty values, no field values. */
export function draftFromConnection(connection: Connection, templates: readonly Template[]): Draft {
  const template = templates.find((t) => t.id === connection.template) ?? null;
  const env = connection.env ?? [];
  const headers = connection.headers ?? [];
  const args = connection.args ?? [];
  return {
    template: template?.id ?? null,
    kind: connection.kind,
    name: connection.name,
    description: connection.description ?? "",
    transport: connection.transport,
    command: connection.command ?? "",
    args: template ? "" : args.join("\n"),
    extraArgs: template ? extraArguments(args, template.args ?? []).join("\n") : "",
    url: connection.url ?? "",
    env: withUids(savedPairs(env)),
    headers: withUids(savedPairs(headers)),
    fields: {},
    saved: [...env, ...headers].map((p) => p.key),
    enabled: connection.enabled,
  };
}

/**
 * A template's format with every "{value}" replaced by what was typed. Split and join, not
 * `String.replace`: a typed "$&" must stay as typed.
 */
export function fillFormat(format: string | undefined, value: string): string {
  return format ? format.split("{value}").join(value) : value;
}

const lines = (text: string) =>
  text
    .split("\n")
    .map((line) => line.trim())
    .filter(Boolean);

function fieldValues(
  fields: readonly TemplateField[] | undefined,
  draft: Pick<Draft, "fields" | "saved">,
): KeyValue[] {
  return (fields ?? []).flatMap((field) => {
    const typed = (draft.fields[field.key] ?? "").trim();
    if (!typed && field.optional && !draft.saved.includes(field.key)) return [];
    return [{ key: field.key, value: typed ? fillFormat(field.format, typed) : null }];
  });
}

/** What `add` and `update` send for a draft; the template is the one the draft names. */
export function buildDefinition(draft: Draft, template: Template | null): ConnectionDefinition {
  const base = {
    name: connectionName(draft.name.trim()),
    kind: draft.kind,
    description: draft.description.trim(),
    enabled: draft.enabled,
  };
  if (template) {
    return {
      ...base,
      template: template.id,
      transport: template.transport,
      command: template.command ?? "",
      url: template.url ?? "",
      args: [...(template.args ?? []), ...lines(draft.extraArgs)],
      env: fieldValues(template.env, draft),
      headers: fieldValues(template.headers, draft),
    };
  }
  const transport: Transport = draft.kind === "api" ? "http" : draft.transport;
  if (transport === "stdio") {
    return {
      ...base,
      template: null,
      transport,
      command: draft.command.trim(),
      args: lines(draft.args),
      url: "",
      env: pairBodies(draft.env),
      headers: [],
    };
  }
  return {
    ...base,
    template: null,
    transport,
    command: "",
    args: [],
    url: draft.url.trim(),
    env: [],
    headers: pairBodies(draft.headers),
  };
}

/**
 * The connection as it stands with `enabled` changed: every saved name goes as null (kept).
 * A template the server no longer offers stays named.
 */
export function switchedDefinition(
  connection: Connection,
  templates: readonly Template[],
  enabled: boolean,
): ConnectionDefinition {
  const draft = { ...draftFromConnection(connection, templates), enabled };
  const template = templates.find((t) => t.id === draft.template) ?? null;
  return { ...buildDefinition(draft, template), template: connection.template ?? null };
}

/** A template field is needed unless it's optional or the server already holds it. */
export function fieldRequired(field: TemplateField, saved: readonly string[]): boolean {
  return !field.optional && !saved.includes(field.key);
}

/** The draft can be sent: a name, and what its kind needs. */
export function draftReady(draft: Draft, template: Template | null): boolean {
  if (!draft.name.trim()) return false;
  if (template) {
    const fields = [...(template.env ?? []), ...(template.headers ?? [])];
    return fields.every((f) => !fieldRequired(f, draft.saved) || !!draft.fields[f.key]?.trim());
  }
  if (draft.kind === "mcp" && draft.transport === "stdio") return !!draft.command.trim();
  return !!draft.url.trim();
}
