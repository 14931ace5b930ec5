import { createServer, type IncomingMessage, type ServerResponse } from "node:http";
import type { AddressInfo } from "node:net";
import { controlRoutes, takeFailure, waitAsAsked, type Controls } from "./control.ts";
import { HttpError, RawReply, readBody, sendJson, type Router } from "./http.ts";
import { gatewayApi, gatewayControl } from "./gateways.ts";
import { LiveStandin } from "./live.ts";
import { CommandsStandin } from "./commands.ts";
import { ConversationStandin } from "./conversation.ts";
import { InboxStandin } from "./inbox.ts";
import { MessagesStandin } from "./messages.ts";
import { onboardingApi, onboardingControl } from "./onboarding.ts";
import { PeopleStandin } from "./people.ts";
import { Realtime } from "./realtime.ts";
import { apiRoutes } from "./rest.ts";
import { RoomsStandin } from "./rooms.ts";
import { RelaysStandin } from "./relays.ts";
import { eventSeedApi, eventSeedControl } from "./eventSeed.ts";
import { ConnectionsStandin } from "./connections.ts";
import { ScheduledStandin } from "./scheduled.ts";
import { SearchStandin } from "./search.ts";
import { seedState, type State } from "./state.ts";
import { UploadsStandin } from "./uploads.ts";
import { ClipsStandin } from "./clips.ts";
import { FileLinksStandin } from "./fileLinks.ts";
import { FilesStandin } from "./files.ts";
import { RunsStandin } from "./runs.ts";
import { UsageStandin } from "./usage.ts";
import { RequestsStandin } from "./requests.ts";
import { record, recorderControl, secretFreePath } from "./recorder.ts";
import { AgentChatsStandin } from "./agentChats.ts";
import { chatSeedControl } from "./chatSeed.ts";
import { HistoryStandin } from "./history.ts";
import { MemoryStandin } from "./memory.ts";
import { agentAdminApi } from "./agentAdmin.ts";
import { adminSeedControl } from "./agentAdminSeed.ts";
import { capabilitiesApi, capabilitiesControl } from "./capabilities.ts";
import { agentToolsApi, agentToolsControl } from "./agentTools.ts";
import { jobLogApi, jobLogControl } from "./jobLog.ts";
import { statusReportersApi, statusReportersControl } from "./statusReporters.ts";
import { governanceApi, governanceControl } from "./governance.ts";
import { standInsApi, standInsControl } from "./standIns.ts";
import { followsApi, followsControl } from "./follows.ts";
import { feedsApi, feedsControl } from "./feeds.ts";
import { knowledgeApi, knowledgeControl } from "./knowledge.ts";
import { knowledgeReviewApi, knowledgeReviewControl } from "./knowledgeReview.ts";
import { projectSettingsApi } from "./projectSettings.ts";
import { ProjectsStandin } from "./projects.ts";
import { todoWorkApi } from "./todoWork.ts";
import { TodosStandin } from "./todos.ts";
import { workControl } from "./workControl.ts";
import { HuddlesStandin } from "./huddles.ts";
import { VoiceStandin } from "./voice.ts";
import { MEDIA_PATH, REFUSING_PATH } from "./media.ts";
import { AutomationsStandin } from "./automations.ts";
import { AppsStandin } from "./apps.ts";

export interface StandinOptions {
  host?: string;
  /** 0 picks a free port. */
  port?: number;
  /** Origins allowed besides the desktop shell's and this machine's own. */
  origins?: string[];
  /** One line per request on standard error (method, path, status; never headers). */
  verbose?: boolean;
  /** Sends scheduled messages when they are due (tests send them through the controls). */
  dueTimer?: boolean;
}

export interface Standin {
  url: string;
  port: number;
  controls: Controls;
  close(): Promise<void>;
}

const LOCAL_ORIGIN = /^https?:\/\/(localhost|127\.0\.0\.1)(:\d+)?$/;
const SHELL_ORIGIN = "app://localhost";

export function allowedOrigin(origin: string | undefined, extra: string[]): string | null {
  if (!origin) return null;
  if (origin === SHELL_ORIGIN || LOCAL_ORIGIN.test(origin) || extra.includes(origin)) return origin;
  return null;
}

function cors(req: IncomingMessage, res: ServerResponse, extra: string[]): void {
  const origin = allowedOrigin(req.headers.origin, extra);
  res.setHeader("Vary", "Origin");
  if (!origin) return;
  res.setHeader("Access-Control-Allow-Origin", origin);
  res.setHeader("Access-Control-Allow-Methods", "GET, POST, PUT, PATCH, DELETE, OPTIONS");
  res.setHeader(
    "Access-Control-Allow-Headers",
    "Authorization, Content-Type, X-Workspace-Id, Accept, Range",
  );
  // File bytes are read in parts (PDFs) and saved under their name; the voice service's
  // answer names its call in "Location".
  res.setHeader(
    "Access-Control-Expose-Headers",
    "Content-Range, Accept-Ranges, Content-Length, Content-Disposition, Location",
  );
  res.setHeader("Access-Control-Max-Age", "600");
}

export function startStandin(options: StandinOptions = {}): Promise<Standin> {
  const host = options.host ?? "127.0.0.1";
  const extra = options.origins ?? [];
  const controls: Controls = {
    state: seedState(),
    failures: [],
    delays: [],
    held: [],
    recorded: [],
  };
  const state = (): State => controls.state;
  const realtime = new Realtime(state);
  const live = new LiveStandin(controls, realtime);
  const messages = new MessagesStandin(controls, realtime);
  const conversation = new ConversationStandin(controls, realtime);
  const scheduled = new ScheduledStandin(controls, realtime);
  const commands = new CommandsStandin(controls, realtime);
  const uploads = new UploadsStandin(controls, realtime);
  const files = new FilesStandin(controls, realtime);
  const fileLinks = new FileLinksStandin(controls, realtime);
  const clips = new ClipsStandin(controls, realtime);
  const filesApi = (below: Router) => clips.api(fileLinks.api(files.api(uploads.api(below))));
  const filesControl = (below: Router) =>
    clips.control(fileLinks.control(files.control(uploads.control(below))));
  const people = new PeopleStandin(controls, realtime);
  const rooms = new RoomsStandin(controls, realtime);
  const relays = new RelaysStandin(controls, realtime);
  const connections = new ConnectionsStandin(controls);
  const inbox = new InboxStandin(controls, realtime);
  const search = new SearchStandin(controls, realtime);
  const voice = new VoiceStandin(controls, realtime);
  const huddles = new HuddlesStandin(controls, realtime, voice);
  const teamApi = (below: Router) =>
    huddles.api(
      voice.api(
        people.api(
          connections.api(
            relays.api(eventSeedApi(controls, rooms.api(inbox.api(search.api(below))))),
          ),
        ),
      ),
    );
  const teamControl = (below: Router) =>
    huddles.control(
      voice.control(
        people.control(
          connections.control(
            relays.control(
              eventSeedControl(controls, rooms.control(inbox.control(search.control(below)))),
            ),
          ),
        ),
      ),
    );
  // To-dos (the commands' too), project tasks, projects and their knowledge pages.
  const todos = new TodosStandin(controls, realtime);
  const projects = new ProjectsStandin(controls, realtime);
  const workApi = (below: Router) =>
    knowledgeReviewApi(
      controls,
      realtime,
      knowledgeApi(
        controls,
        realtime,
        projectSettingsApi(
          state,
          projects,
          projects.api(todoWorkApi(state, todos, todos.api(below))),
        ),
      ),
    );
  const workControls = (below: Router) =>
    knowledgeReviewControl(
      controls,
      realtime,
      workControl(controls, todos, projects, knowledgeControl(controls, realtime, below)),
    );
  const conversationApi = (below: Router) =>
    teamApi(filesApi(workApi(commands.api(scheduled.api(conversation.api(below))))));
  const conversationControl = (below: Router) =>
    teamControl(
      filesControl(workControls(commands.control(scheduled.control(conversation.control(below))))),
    );
  const runs = new RunsStandin(controls, realtime);
  const usage = new UsageStandin(controls, realtime);
  const requests = new RequestsStandin(controls, realtime);
  const automations = new AutomationsStandin(controls, realtime, runs);
  const apps = new AppsStandin(controls, realtime);
  const agentsApi = (below: Router) =>
    apps.api(automations.api(runs.api(usage.api(requests.api(below)))));
  const agentsControl = (below: Router) =>
    apps.control(automations.control(runs.control(usage.control(requests.control(below)))));
  // Agent chats sit above the run engine: a person's message there is posted, then answered.
  const chats = new AgentChatsStandin(controls, realtime, runs);
  const history = new HistoryStandin(controls);
  const memory = new MemoryStandin(controls);
  const chatsApi = (below: Router) => memory.api(history.api(chats.api(below)));
  const chatsControl = (below: Router) =>
    chatSeedControl(
      controls,
      realtime,
      chats,
      history,
      memory,
    )(memory.control(history.control(chats.control(below))));
  // Agent administration: settings, catalogue and rules, tools, status reporters, job logs.
  const adminApi = (below: Router) =>
    agentAdminApi(
      controls,
      realtime,
      capabilitiesApi(
        controls,
        agentToolsApi(
          controls,
          statusReportersApi(
            controls,
            realtime,
            jobLogApi(
              controls,
              governanceApi(
                controls,
                realtime,
                standInsApi(
                  controls,
                  realtime,
                  followsApi(controls, realtime, feedsApi(controls, below)),
                ),
              ),
            ),
          ),
        ),
      ),
    );
  const adminControl = (below: Router) =>
    adminSeedControl(
      controls,
      realtime,
    )(
      capabilitiesControl(
        controls,
        agentToolsControl(
          controls,
          statusReportersControl(
            controls,
            jobLogControl(
              controls,
              governanceControl(
                controls,
                standInsControl(controls, followsControl(controls, feedsControl(controls, below))),
              ),
            ),
          ),
        ),
      ),
    );
  const api = adminApi(
    chatsApi(
      agentsApi(
        onboardingApi(
          controls,
          realtime,
          gatewayApi(
            controls,
            realtime,
            conversationApi(messages.api(live.api(apiRoutes(state, realtime)))),
          ),
        ),
      ),
    ),
  );
  const control = recorderControl(
    controls,
    adminControl(
      chatsControl(
        agentsControl(
          onboardingControl(
            controls,
            realtime,
            gatewayControl(
              controls,
              realtime,
              conversationControl(
                messages.control(live.control(controlRoutes(controls, realtime))),
              ),
            ),
          ),
        ),
      ),
    ),
  );
  if (options.dueTimer) scheduled.startTimer();

  const dispatch = async (req: IncomingMessage, res: ServerResponse) => {
    const url = new URL(req.url ?? "/", "http://standin");
    const method = req.method ?? "GET";
    const path = url.pathname;
    // A media address that refuses: every connection to it is cut (its sockets too, below).
    if (path.startsWith(REFUSING_PATH)) {
      req.socket.destroy();
      return 0;
    }
    const isApi = path.startsWith("/api/");
    if (isApi) cors(req, res, extra);
    if (method === "OPTIONS") {
      res.writeHead(204);
      res.end();
      return 204;
    }
    const isControl = path.startsWith("/_control/");
    // A JSON body type forces a preflight, which the control API never answers, so a web page
    // can't reach it; its callers are tests and people with curl.
    if (
      isControl &&
      method !== "GET" &&
      !req.headers["content-type"]?.includes("application/json")
    ) {
      sendJson(res, 415, { error: "Control requests are JSON." });
      return 415;
    }
    const router: Router | null = isApi ? api : isControl ? control : null;
    if (isApi) {
      const failure = takeFailure(controls, method, path);
      if (failure?.drop) {
        req.socket.destroy();
        return 0;
      }
      if (failure) {
        if (failure.error !== undefined) sendJson(res, failure.status, { error: failure.error });
        else {
          res.writeHead(failure.status, { "Content-Type": "text/plain" });
          res.end(failure.text ?? "");
        }
        return failure.status;
      }
      await waitAsAsked(controls, method, path, url.searchParams);
    }
    const found = router?.match(method, path);
    if (!found) {
      sendJson(res, 404, { error: "Not found." });
      return 404;
    }
    const body = found.options.ownBody ? undefined : await readBody(req);
    if (isApi) record(controls, req, method, secretFreePath(path), url.searchParams, body);
    const result = await found.handler({
      req,
      res,
      method,
      path,
      query: url.searchParams,
      params: found.params,
      body,
    });
    if (result instanceof RawReply) {
      res.writeHead(result.status, {
        ...result.headers,
        "Content-Type": result.contentType,
        "Content-Length": result.data.length,
        "Cache-Control": "no-store",
      });
      res.end(result.data);
      return result.status;
    }
    sendJson(res, 200, result ?? {});
    return 200;
  };

  const server = createServer((req, res) => {
    dispatch(req, res).then(
      (status) => {
        if (options.verbose)
          console.error(
            `standin: ${req.method} ${secretFreePath(req.url?.split("?")[0] ?? "")} ${status}`,
          );
      },
      (error: unknown) => {
        if (error instanceof HttpError) {
          sendJson(res, error.status, { error: error.message });
        } else {
          console.error("standin: request failed:", error);
          sendJson(res, 500, { error: "The stand-in server failed on that request." });
        }
      },
    );
  });

  server.on("upgrade", (req, socket, head) => {
    const path = new URL(req.url ?? "/", "http://standin").pathname;
    const origin = req.headers.origin;
    if (path === MEDIA_PATH && (!origin || allowedOrigin(origin, extra))) {
      huddles.media.upgrade(req, socket, head);
      return;
    }
    if (path !== "/api/ws" || (origin && !allowedOrigin(origin, extra)) || live.refusingSockets()) {
      socket.destroy();
      return;
    }
    realtime.upgrade(req, socket, head);
  });

  return new Promise((resolve, reject) => {
    server.once("error", reject);
    server.listen(options.port ?? 0, host, () => {
      const { port } = server.address() as AddressInfo;
      resolve({
        url: `http://${host}:${port}`,
        port,
        controls,
        close: async () => {
          await voice.service.reset();
          await new Promise<void>((done) => {
            scheduled.stopTimer();
            realtime.close();
            huddles.media.close();
            server.closeAllConnections();
            server.close(() => done());
          });
        },
      });
    });
  });
}
