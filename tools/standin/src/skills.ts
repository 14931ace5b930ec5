// The workspace's skills: one store for the skills page, the agents' Tools section and the
// / menu. An upload is a folder's files in Base64; its SKILL.md frontmatter names it. The same
// content again keeps the version; anything else makes the next one.
//
// REST:
// - GET /api/skills: [{name, description, version (the latest), versions (how many), files,
//   size (bytes), uploadedBy (member id), uploadedAt}], by name.
// - POST /api/skills {files: [{path, base64}]}: owners (403 otherwise); 409 without the `files`
//   capability. 400 for no files, more than 200, more than 5,242,880 bytes, a path that is
//   absolute, climbs out ("..") or holds control characters or backslashes, Base64 that isn't,
//   no SKILL.md at the top, or frontmatter without a lowercase name and a description. {name,
//   version}.
// - DELETE /api/skills/:name: owners; every version, and the skill leaves every agent.
//   "?version=n" removes that version only (the skill goes with its last one). 404 when absent.
// Controls: PUT /_control/commands/catalogue {skills: [{name, description, agentIds?}]}
// (commands.ts) replaces a workspace's skills through `replaceSkills`.
import { createHash } from "node:crypto";
import type { IncomingMessage } from "node:http";
import type { Controls } from "./control.ts";
import { HttpError, Layered, field, type Router } from "./http.ts";
import { isRec, nowIso } from "./named.ts";
import { inWorkspace, type InWorkspace } from "./rest.ts";
import type { MemberRec, State } from "./state.ts";
import { capabilities, isStandIn } from "./views.ts";

type Rec = Record<string, unknown>;

export const SKILL_MAX_FILES = 200;
export const SKILL_MAX_BYTES = 5_242_880;

interface SkillVersion {
  version: number;
  description: string;
  /** Of the files' paths and bytes: an upload with the same is the same version. */
  digest: string;
  files: number;
  size: number;
  uploadedBy: string | null;
  uploadedAt: string;
}

interface SkillRec {
  name: string;
  versions: SkillVersion[];
  /** Agents given it by a seed or a control rather than in their Tools section. */
  seededAgentIds: string[];
}

const stores = new WeakMap<State, Map<string, SkillRec[]>>();

function seed(state: State, workspaceId: string): SkillRec[] {
  const first = state.members.find(
    (m) => m.workspaceId === workspaceId && m.kind === "agent" && !m.removedAt && !isStandIn(m),
  );
  const at = "2026-03-02T10:00:00.000Z";
  const version = (n: number, description: string): SkillVersion => ({
    version: n,
    description,
    digest: `seed-${n}`,
    files: 3,
    size: 14_200,
    uploadedBy: null,
    uploadedAt: at,
  });
  const skill = (name: string, description: string, count: number, agents: string[] = []) => ({
    name,
    versions: Array.from({ length: count }, (_, i) => version(i + 1, description)),
    seededAgentIds: agents,
  });
  const own = first ? [first.id] : [];
  return [
    skill(
      "incident-summary",
      "Summarises an incident thread into what happened, impact and follow-ups.",
      1,
    ),
    skill("release-notes", "Drafts release notes from the merged pull requests since a tag.", 3),
    skill("summarize", "Summarise   a long thread", 1, own),
    skill("todo", "A skill named like a built-in", 1, own),
  ];
}

function skillsIn(state: State, workspaceId: string): SkillRec[] {
  let byWorkspace = stores.get(state);
  if (!byWorkspace) {
    byWorkspace = new Map();
    stores.set(state, byWorkspace);
  }
  let list = byWorkspace.get(workspaceId);
  if (!list) {
    list = seed(state, workspaceId);
    byWorkspace.set(workspaceId, list);
  }
  return list;
}

/** Whether the workspace (any, without one) has a skill of that name. */
export function hasSkill(state: State, workspaceId: string | null, name: string): boolean {
  if (workspaceId) return skillsIn(state, workspaceId).some((s) => s.name === name);
  return state.workspaces.some((ws) => skillsIn(state, ws.id).some((s) => s.name === name));
}

/**
 * The skills as the / menu lists them: those some agent has, from its Tools section
 * (`agentSkills`) or a seed, with those agents. One no agent has could run nowhere.
 */
export function catalogueSkills(
  state: State,
  workspaceId: string,
  agentSkills: (agent: MemberRec) => readonly string[],
): { name: string; description: string; agentIds: string[] }[] {
  const agents = state.members.filter(
    (m) => m.workspaceId === workspaceId && m.kind === "agent" && !m.removedAt,
  );
  return skillsIn(state, workspaceId).flatMap((s) => {
    const given = agents.filter((a) => agentSkills(a).includes(s.name)).map((a) => a.id);
    const agentIds = [...new Set([...s.seededAgentIds, ...given])];
    return agentIds.length ? [{ name: s.name, description: latest(s).description, agentIds }] : [];
  });
}

/** A control's catalogue: each skill at v1 with the agents named. */
export function replaceSkills(state: State, workspaceId: string, given: readonly Rec[]): void {
  const list = skillsIn(state, workspaceId);
  list.splice(
    0,
    list.length,
    ...given.map((x) => ({
      name: String(x.name ?? ""),
      versions: [
        {
          version: 1,
          description: String(x.description ?? ""),
          digest: "control",
          files: 1,
          size: 0,
          uploadedBy: null,
          uploadedAt: nowIso(),
        },
      ],
      seededAgentIds: Array.isArray(x.agentIds) ? x.agentIds.map(String) : [],
    })),
  );
}

const latest = (s: SkillRec) => s.versions[s.versions.length - 1]!;

function view(s: SkillRec): Rec {
  const v = latest(s);
  return {
    name: s.name,
    description: v.description,
    version: v.version,
    versions: s.versions.length,
    files: v.files,
    size: v.size,
    uploadedBy: v.uploadedBy,
    uploadedAt: v.uploadedAt,
  };
}

const SKILL_NAME = /^[a-z0-9][a-z0-9-]{0,63}$/;
const BASE64 = /^[A-Za-z0-9+/]*={0,2}$/;
// eslint-disable-next-line no-control-regex
const UNSAFE_PATH = /(^\/)|(^[A-Za-z]:)|\\|[\u0000-\u001f\u007f]/;

function checkedPath(value: unknown): string {
  const path = typeof value === "string" ? value : "";
  if (!path || UNSAFE_PATH.test(path) || path.split("/").some((s) => s === ".." || s === "")) {
    throw new HttpError(400, `${path || "A file"} isn't a path inside the skill's folder.`);
  }
  return path;
}

/** The frontmatter's name and description, from between the first two "---" lines. */
export function frontmatter(text: string): { name: string; description: string } {
  const lines = text.replace(/^\uFEFF/, "").split(/\r?\n/);
  const end = lines.indexOf("---", 1);
  if (lines[0] !== "---" || end < 0) {
    throw new HttpError(400, "SKILL.md needs frontmatter with a name and a description.");
  }
  const values: Record<string, string> = {};
  for (const line of lines.slice(1, end)) {
    const m = /^([A-Za-z-]+):\s*(.*)$/.exec(line);
    if (m) values[m[1]!] = m[2]!.trim().replace(/^(["'])(.*)\1$/, "$2");
  }
  const name = values.name ?? "";
  const description = values.description ?? "";
  if (!SKILL_NAME.test(name)) {
    throw new HttpError(
      400,
      "The name in SKILL.md's frontmatter is lowercase letters, digits and dashes.",
    );
  }
  if (!description) throw new HttpError(400, "SKILL.md's frontmatter needs a description.");
  return { name, description };
}

const UPLOAD_BODY_MAX = 8 << 20;

function jsonBody(req: IncomingMessage): Promise<unknown> {
  return new Promise((resolve, reject) => {
    const chunks: Buffer[] = [];
    let size = 0;
    req.on("data", (chunk: Buffer) => {
      size += chunk.length;
      if (size <= UPLOAD_BODY_MAX) chunks.push(chunk);
    });
    req.on("end", () => {
      if (size > UPLOAD_BODY_MAX) return reject(new HttpError(413, "A skill can be at most 5 MB."));
      try {
        resolve(JSON.parse(Buffer.concat(chunks).toString("utf8")) as unknown);
      } catch {
        reject(new HttpError(400, "Send the skill as JSON."));
      }
    });
    req.on("error", reject);
  });
}

function requireOwner(at: InWorkspace): void {
  if (at.me.role !== "owner") throw new HttpError(403, "Only workspace owners change skills.");
}

export function skillsApi(
  controls: Controls,
  below: Router,
  forget: (state: State, workspaceId: string, name: string) => void,
): Router {
  const r = new Layered(below);
  const st = (): State => controls.state;

  r.on("GET", "/api/skills", (ctx) => {
    const at = inWorkspace(st(), ctx);
    return skillsIn(st(), at.ws.id)
      .map(view)
      .sort((a, b) => String(a.name).localeCompare(String(b.name)));
  });

  // A 5 MB skill is near 7 MB in Base64: more than other bodies may be, so it's read here.
  r.on(
    "POST",
    "/api/skills",
    async (ctx) => {
      ctx.body = await jsonBody(ctx.req);
      const state = st();
      const at = inWorkspace(state, ctx);
      requireOwner(at);
      if (capabilities(state, at.ws).files !== true) {
        throw new HttpError(
          409,
          "Skills are kept in the workspace's file storage, which isn't set up yet.",
        );
      }
      const given = field(ctx.body, "files");
      if (!Array.isArray(given) || given.length === 0)
        throw new HttpError(400, "That folder is empty.");
      if (given.length > SKILL_MAX_FILES)
        throw new HttpError(400, "A skill can have at most 200 files.");
      const files = given.map((f) => {
        const path = checkedPath(isRec(f) ? f.path : null);
        const base64 = isRec(f) && typeof f.base64 === "string" ? f.base64 : "";
        if (base64.length % 4 !== 0 || !BASE64.test(base64)) {
          throw new HttpError(400, `${path} isn't Base64.`);
        }
        return { path, bytes: Buffer.from(base64, "base64") };
      });
      if (new Set(files.map((f) => f.path)).size !== files.length) {
        throw new HttpError(400, "Two files have the same path.");
      }
      const size = files.reduce((n, f) => n + f.bytes.length, 0);
      if (size > SKILL_MAX_BYTES) throw new HttpError(400, "A skill can be at most 5 MB.");
      const top = files.find((f) => f.path === "SKILL.md");
      if (!top) throw new HttpError(400, "A skill needs a SKILL.md at its top.");
      const { name, description } = frontmatter(top.bytes.toString("utf8"));
      const hash = createHash("sha256");
      for (const f of [...files].sort((a, b) => (a.path < b.path ? -1 : 1))) {
        hash.update(`${f.path}\u0000${f.bytes.length}\u0000`).update(f.bytes);
      }
      const digest = hash.digest("hex");
      const list = skillsIn(state, at.ws.id);
      let skill = list.find((s) => s.name === name);
      if (skill && latest(skill).digest === digest) return { name, version: latest(skill).version };
      if (!skill) {
        skill = { name, versions: [], seededAgentIds: [] };
        list.push(skill);
      }
      const version = skill.versions.length ? latest(skill).version + 1 : 1;
      skill.versions.push({
        version,
        description,
        digest,
        files: files.length,
        size,
        uploadedBy: at.me.id,
        uploadedAt: nowIso(),
      });
      return { name, version };
    },
    { ownBody: true },
  );

  r.on("DELETE", "/api/skills/:name", (ctx) => {
    const state = st();
    const at = inWorkspace(state, ctx);
    requireOwner(at);
    const list = skillsIn(state, at.ws.id);
    const index = list.findIndex((s) => s.name === ctx.params.name);
    if (index < 0) throw new HttpError(404, "That skill isn't here any more.");
    const skill = list[index]!;
    const asked = ctx.query.get("version");
    if (asked !== null) {
      const at = skill.versions.findIndex((v) => String(v.version) === asked);
      if (at < 0) throw new HttpError(404, `There's no v${asked} of ${skill.name}.`);
      skill.versions.splice(at, 1);
      if (skill.versions.length) return { name: skill.name, version: latest(skill).version };
    }
    list.splice(index, 1);
    forget(state, at.ws.id, skill.name);
    return {};
  });

  return r;
}
