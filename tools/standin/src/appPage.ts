// The page an app's frame loads from its launch address: a small test app that speaks the frame
// protocol. It says hello, shows its init and every message the host sends as text (stable ids
// and test ids, for tests to read), and has buttons for the app's side of the protocol: asking
// for a token, opening a record, a second hello, and going to another page.
//
// - GET /api/app-frames/:launchId: the page (no sign-in: the launch id is the secret). An
//   unknown launch, or an app since archived, answers a short page saying so (404 / 409).
// - GET /api/app-elsewhere: a plain page outside any app, where "Go elsewhere" leads.
import { Layered, RawReply, type Router } from "./http.ts";
import type { AppsStandin, LaunchRec } from "./apps.ts";

export const FRAME_PATH = "/api/app-frames";
export const ELSEWHERE_PATH = "/api/app-elsewhere";

// Sandboxed even when opened on its own, so its origin is always opaque, as in the frame.
const FRAME_HEADERS = {
  "Content-Security-Policy":
    "sandbox allow-scripts allow-forms; default-src 'none'; script-src 'unsafe-inline'; style-src 'unsafe-inline'",
  "Referrer-Policy": "no-referrer",
  "X-Content-Type-Options": "nosniff",
};

/** JSON safe inside a script element. */
const inScript = (value: unknown) =>
  JSON.stringify(value)
    .replace(/</g, "\\u003c")
    .replace(/\u2028|\u2029/g, " ");

function page(status: number, title: string, body: string, script = ""): RawReply {
  const html = `<!doctype html><html><head><meta charset="utf-8"><title>${title}</title>
<style>
body{font:14px/1.45 system-ui,sans-serif;margin:16px;color:#1d232b;background:#fff}
dl{display:grid;grid-template-columns:max-content 1fr;gap:2px 12px;margin:12px 0}
dt{font-weight:600}dd{margin:0;word-break:break-all}
button{margin:0 6px 6px 0;font:inherit}
ul{padding-left:18px;max-height:240px;overflow:auto;font-size:12px}
</style></head><body>${body}${script ? `<script>${script}</script>` : ""}</body></html>`;
  return new RawReply("text/html; charset=utf-8", Buffer.from(html), FRAME_HEADERS, status);
}

const FIELDS: [string, string][] = [
  ["session", "Session"],
  ["token", "Token"],
  ["expires-at", "Expires"],
  ["env", "Environment"],
  ["api-base", "Server"],
  ["app", "App"],
  ["viewer", "Viewer"],
  ["theme-mode", "Theme"],
  ["context", "Context"],
  ["hellos", "Hellos sent"],
  ["token-answer", "Token answer"],
  ["records-changed", "Records changed"],
];

const APP_SCRIPT = `
const facts = JSON.parse(document.getElementById("facts").textContent);
const $ = (id) => document.getElementById(id);
const post = (m) => parent.postMessage(Object.assign({ pellmora: 1 }, m), "*");
let session = null;
let hellos = 0;
let asks = 0;
$("title").textContent = facts.title;
function hello() {
  hellos += 1;
  $("hellos").textContent = String(hellos);
  post({ type: "hello" });
}
function theme(t) {
  if (!t || typeof t !== "object") return;
  $("theme-mode").textContent = String(t.mode);
  const k = t.tokens || {};
  if (k.bg) document.body.style.background = k.bg;
  if (k.text) document.body.style.color = k.text;
}
addEventListener("message", (e) => {
  if (e.source !== parent) return;
  const m = e.data;
  if (!m || m.pellmora !== 1 || typeof m.type !== "string") return;
  const li = document.createElement("li");
  li.textContent = m.type + " " + JSON.stringify(m);
  $("received").append(li);
  if (m.type === "init") {
    session = m.session;
    $("status").textContent = "Ready";
    $("session").textContent = String(m.session);
    $("token").textContent = String(m.token);
    $("expires-at").textContent = String(m.expiresAt);
    $("env").textContent = String(m.env);
    $("api-base").textContent = String(m.apiBase);
    $("app").textContent = m.app ? m.app.name + " (" + m.app.id + ")" : "";
    $("viewer").textContent = m.viewer ? m.viewer.name + " @" + m.viewer.handle : "";
    $("context").textContent = "context" in m ? JSON.stringify(m.context) : "none";
    theme(m.theme);
  } else if (m.type === "token") {
    $("token-answer").textContent = m.error ? m.id + " error: " + m.error : m.id + " " + m.token;
  } else if (m.type === "theme") {
    theme(m.theme);
  } else if (m.type === "records-changed") {
    $("records-changed").textContent = JSON.stringify({ entity: m.entity, ids: m.ids, change: m.change });
  }
});
$("ask-token").onclick = () => {
  asks += 1;
  post({ type: "token-request", session, id: "ask-" + asks });
};
$("open-record").onclick = () => {
  if (facts.record) post({ type: "open-record", session, entity: facts.record.entity, id: facts.record.id });
};
$("open-record").disabled = !facts.record;
$("hello-again").onclick = hello;
$("go-elsewhere").onclick = () => { location.href = facts.elsewhere; };
hello();
`;

function appPage(x: AppsStandin, launch: LaunchRec): RawReply {
  const app = x.store.apps.find((a) => a.id === launch.appId);
  if (!app) return page(404, "Gone", "<p>This app is gone.</p>");
  if (app.archivedAt) return page(409, "Archived", "<p>This app is archived.</p>");
  const version = launch.versionId
    ? app.versions.find((v) => v.id === launch.versionId)
    : launch.env === "live"
      ? x.live(app)
      : undefined;
  const shown = version ? (version.number === null ? "waiting" : `v${version.number}`) : "draft";
  const schema = x.schemaFor(app, launch.env);
  const first = app.records[launch.env].find((r) => r.entity in schema.entities);
  const facts = {
    title: `${app.name} · ${launch.env} · ${shown}`,
    record: first ? { entity: first.entity, id: first.id } : null,
    elsewhere: ELSEWHERE_PATH,
  };
  const rows = FIELDS.map(
    ([id, label]) => `<dt>${label}</dt><dd id="${id}" data-testid="app-${id}">—</dd>`,
  ).join("");
  const body = `<h1 id="title" data-testid="app-title"></h1>
<p id="status" data-testid="app-status">Waiting for the host</p>
<p><button id="ask-token" type="button">Ask for a token</button><button id="open-record" type="button">Open a record</button><button id="hello-again" type="button">Say hello again</button><button id="go-elsewhere" type="button">Go elsewhere</button></p>
<dl>${rows}</dl>
<h2>Messages from the host</h2><ul id="received" data-testid="app-received"></ul>
<script type="application/json" id="facts">${inScript(facts)}</script>`;
  return page(200, "App", body, APP_SCRIPT);
}

export function appPageRoutes(x: AppsStandin, below: Router): Router {
  const r = new Layered(below);

  r.on("GET", ELSEWHERE_PATH, () =>
    page(200, "Elsewhere", '<h1 data-testid="elsewhere">A page outside the app</h1>'),
  );

  r.on("GET", `${FRAME_PATH}/:launchId`, ({ params }) => {
    const launch = x.store.launches.get(params.launchId ?? "");
    if (!launch) return page(404, "Gone", "<p>That app address doesn't work any more.</p>");
    return appPage(x, launch);
  });

  return r;
}
