// What the open workspace keeps in step besides its store: the room directory, the look-ups
// the Markdown renderer and agent portraits use, quiet hours from the viewer's status, and
// agents' portraits picked on this device.
import { readPortraitChoice, portraitScope } from "../../ui/avatar/portraitChoice";
import type { AgentDirectory, AgentPictureInfo } from "../../ui/avatar/AgentPortrait";
import { joinedRoomsKey, roomDirectory, type BrowseRoom, type RoomEntry } from "./lookups";
import { quietUntil } from "./notify";
import { NO_LOOKUPS, buildRendererLookups, setRendererLookups } from "./rendererLookups";
import type { Member } from "./types";
import type { LiveWorkspace } from "./workspace";

export const PORTRAIT_PASS_MS = 60_000;

export interface WorkspaceMeta {
  /** Joined rooms and rooms one could join, by name. */
  rooms: readonly RoomEntry[];
  /** Agents' pictures for `AgentPortrait`. */
  agentDirectory: AgentDirectory;
}

const NO_AGENTS: AgentDirectory = { scope: null, find: () => undefined };

export class WorkspaceSync {
  private meta: WorkspaceMeta = { rooms: [], agentDirectory: NO_AGENTS };
  private listeners = new Set<() => void>();
  private browse: readonly BrowseRoom[] = [];
  private joinedKey: string | null = null;
  private browseSeq = 0;
  private quiet: string | null | undefined = undefined;
  private queue: Member[] = [];
  private queued = new Set<string>();
  private sending = false;

  constructor(private live: LiveWorkspace) {}

  start(): () => void {
    const page = this.live.page;
    const timer = page.setInterval(() => {
      if (page.visible()) this.portraitPass();
    }, PORTRAIT_PASS_MS);
    const stopFocus = page.listen("focus", () => this.portraitPass());
    this.membersChanged();
    this.roomsChanged();
    return () => {
      page.clearInterval(timer);
      stopFocus();
      this.queue = [];
      this.queued.clear();
      setRendererLookups(NO_LOOKUPS);
    };
  }

  getMeta = (): WorkspaceMeta => this.meta;

  subscribeMeta = (listener: () => void): (() => void) => {
    this.listeners.add(listener);
    return () => {
      this.listeners.delete(listener);
    };
  };

  get scope(): string | null {
    const id = this.live.workspaceId;
    return id ? portraitScope(this.live.account.server, id) : null;
  }

  onOnline(): void {
    this.portraitPass();
  }

  /** After members (or the viewer's record) may have changed. */
  membersChanged(): void {
    const viewer = this.live.viewerMember;
    const quiet = quietUntil(viewer?.status ?? this.live.user?.status);
    if (quiet !== this.quiet) {
      this.quiet = quiet;
      this.live.notifier.setQuietUntil(quiet);
    }
    this.meta = { ...this.meta, agentDirectory: this.agentDirectory() };
    this.publish();
  }

  /** After conversations may have been added, removed or renamed. */
  roomsChanged(): void {
    const joined = this.live.store.conversations;
    const key = joinedRoomsKey(joined.values());
    if (key !== this.joinedKey) {
      this.joinedKey = key;
      this.fetchBrowse();
    }
    this.meta = { ...this.meta, rooms: roomDirectory(joined.values(), this.browse) };
    this.publish();
  }

  private fetchBrowse(): void {
    const seq = ++this.browseSeq;
    this.live.api.browseRooms<BrowseRoom[]>().then(
      (rooms) => {
        if (seq !== this.browseSeq || !Array.isArray(rooms)) return;
        this.browse = rooms;
        this.roomsChanged();
      },
      () => {},
    );
  }

  private agentDirectory(): AgentDirectory {
    const byIdentity = new Map<string, AgentPictureInfo>();
    for (const m of this.live.store.members.values()) {
      if (m.kind !== "agent") continue;
      const info = { id: m.id, photoUrl: m.photoUrl ?? null, portraitId: m.portraitId ?? null };
      for (const key of [m.displayName, m.handle, m.id]) if (key) byIdentity.set(key, info);
    }
    return { scope: this.scope, find: (identity) => byIdentity.get(identity) };
  }

  private publish(): void {
    const store = this.live.store;
    setRendererLookups(
      buildRendererLookups(
        store.members.values(),
        this.live.viewer.handle || null,
        this.meta.rooms,
      ),
    );
    for (const listener of [...this.listeners]) listener();
  }

  /** Queues the viewer's agents whose portrait on this device has not reached the server. */
  portraitPass(): void {
    const live = this.live;
    const scope = this.scope;
    if (!scope || !live.capabilities.files || live.connection.connection !== "online") return;
    const viewerId = live.viewer.memberId;
    for (const m of live.store.members.values()) {
      if (m.kind !== "agent" || m.agent?.ownerMemberId !== viewerId || this.queued.has(m.id)) {
        continue;
      }
      if (readPortraitChoice(scope, m.id)?.pending) {
        this.queued.add(m.id);
        this.queue.push(m);
      }
    }
    void this.drain();
  }

  /** Sends one portrait at a time. */
  private async drain(): Promise<void> {
    if (this.sending) return;
    this.sending = true;
    try {
      for (let agent = this.queue.shift(); agent; agent = this.queue.shift()) {
        try {
          const reply: unknown = await this.live.api.syncAgentAvatar(agent);
          const member = reply as Member | undefined;
          if (member && typeof member === "object" && member.id && member.photoUrl) {
            this.live.store.members.set(member.id, member);
            this.live.store.commit();
            this.membersChanged();
          }
        } catch {
          // Tried again on the next pass.
        } finally {
          this.queued.delete(agent.id);
        }
      }
    } finally {
      this.sending = false;
    }
  }
}
