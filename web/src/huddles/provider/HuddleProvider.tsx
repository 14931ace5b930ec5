// The huddles of the open workspace for every view: the live records, the rings, the huddle
// the user is in and everything done with it. The rules live in `HuddleEngine`; this wires it
// to the workspace, the page and the user.
import {
  createContext,
  useCallback,
  useContext,
  useEffect,
  useMemo,
  useRef,
  useState,
  useSyncExternalStore,
  type ReactNode,
} from "react";
import { playNamedSound, playSound, isQuiet, readSoundPrefs, readJoinMuted } from "../../desktop";
import { hasFeature } from "../../lib/api/features";
import { seg } from "../../lib/api/request";
import { useConnection, useLive, useLiveEvents, useLiveWorkspace } from "../../lib/live";
import { firstName } from "../../lib/live/lookups";
import type { LiveEvent } from "../../lib/live";
import { canCall, probeMedia } from "../../lib/media";
import { usePresenceSets } from "../../people/presence";
import { useToast } from "../../ui/Toast";
import { useVoiceCalls } from "../../agents/voice/VoiceCallProvider";
import { createVoiceApi } from "../../agents/voice/client";
import { callPermissions } from "../../agents/voice/permissions";
import type { CallAction } from "../../agents/voice/types";
import { createHuddlesApi, type HuddlesApi } from "../client";
import { useHuddleExtensions, type BridgeView } from "../extensions";
import { HuddleMedia } from "../media/HuddleMedia";
import type { MediaView } from "../media/view";
import { huddlePlace } from "../texts";
import type {
  Huddle,
  HuddleLeftEvent,
  HuddleNotes,
  HuddleReaction,
  HuddleRingingEvent,
  JoinAnswer,
} from "../types";
import { GuardDialog, useAsk } from "./GuardDialog";
import { HuddleEngine, type EngineDeps, type HuddleSound, type RingEntry } from "./engine";
import { useHuddleKeys } from "./keys";

export interface OwnWindow {
  focus(): void;
}

export interface HuddlesValue {
  /** The workspace has huddles. */
  available: boolean;
  /** This web view can carry a huddle's media. */
  supported: boolean;
  live: ReadonlyMap<string, Huddle>;
  byRoom(roomId: string): Huddle | undefined;
  ringing: RingEntry[];
  current: Huddle | null;
  currentRoomId: string | null;
  media: HuddleMedia | null;
  view: MediaView | null;
  rejoining: boolean;
  aloneLeft: number | null;
  stayAlone(): void;
  inHuddle: ReadonlySet<string>;
  busy: boolean;
  windowOpen: boolean;
  expanded: boolean;
  ownWindow: OwnWindow | null;
  attachOwnWindow(window: OwnWindow | null): void;
  showWindow(): void;
  hideWindow(): void;
  setExpanded(expanded: boolean): void;
  start(roomId: string): Promise<void>;
  join(huddleId: string): Promise<void>;
  joinMeeting(meetingId: string, roomId: string): Promise<void>;
  leave(): void;
  decline(huddleId: string): void;
  invite(memberIds: readonly string[]): Promise<void>;
  end(huddleId: string): Promise<void>;
  setMuted(muted: boolean): void;
  setCamera(on: boolean): void;
  setSharing(on: boolean): void;
  react(emoji: HuddleReaction): void;
  open(roomId: string, messageId?: string): void;
  /** The user is a member of the current huddle's conversation. */
  member: boolean;
  agentsAvailable: boolean;
  agentsOffered: boolean;
  bridges: readonly BridgeView[];
  addAgent(agentId: string): void;
  removeAgent(agentId: string): Promise<void>;
  askAgent(agentId: string): void;
  notesAvailable: boolean;
  notes: HuddleNotes | null;
  takingNotes: boolean;
  notesOn(): Promise<boolean>;
  notesOff(): Promise<boolean>;
  api: HuddlesApi;
}

const HuddlesContext = createContext<HuddlesValue | null>(null);

export function useHuddles(): HuddlesValue {
  const value = useContext(HuddlesContext);
  if (!value) throw new Error("useHuddles outside HuddleProvider");
  return value;
}

/** The huddles, or null where no provider is mounted. */
export function useHuddlesMaybe(): HuddlesValue | null {
  return useContext(HuddlesContext);
}

export interface HuddleProviderProps {
  /** Goes to a conversation: closes Settings and opens it, with a message's thread. */
  onOpen(roomId: string, messageId?: string): void;
  /** A meeting's join (the meetings client), when meetings are there. */
  joinMeeting?(meetingId: string): Promise<JoinAnswer>;
  /** For tests: the media controller and whether this web view has WebRTC. */
  createMedia?: () => HuddleMedia;
  webrtc?: () => boolean;
  children?: ReactNode;
}

function playHuddleSound(sound: HuddleSound): void {
  const prefs = readSoundPrefs();
  if (!prefs.sounds) return;
  if (sound === "needsYou") void playSound("needsYou", prefs.volume);
  else void playNamedSound(sound, prefs.volume);
}

export function HuddleProvider(props: HuddleProviderProps) {
  const live = useLiveWorkspace();
  const toast = useToast();
  const voice = useVoiceCalls();
  const extensions = useHuddleExtensions();
  const { ask, asking, answer } = useAsk();
  const api = useMemo(() => createHuddlesApi(live.api), [live.api]);
  const available = useLive((s) => s.workspace?.capabilities?.huddles === true);
  const voiceOn = useLive((s) => s.workspace?.capabilities?.voice === true);
  const agentsFeature = useLive((s) => !!s.workspace && hasFeature(s.workspace, "huddle-agents"));
  const notesFeature = useLive((s) => !!s.workspace && hasFeature(s.workspace, "huddle-notes"));
  const members = useLive((s) => s.members);
  const conversations = useLive((s) => s.conversations);
  const viewerId = live.viewer.memberId;

  // The engine reads the latest of everything through this.
  const latest = useRef({ props, toast, voice, extensions, ask, members, conversations, api });
  useEffect(() => {
    latest.current = { props, toast, voice, extensions, ask, members, conversations, api };
  });

  const ownRef = useRef<OwnWindow | null>(null);
  const [engine] = useState(() => {
    const now = () => latest.current;
    const deps: EngineDeps = {
      api,
      voiceApi: createVoiceApi(live.api),
      viewerId: () => live.viewer.memberId,
      nameOf: (id) => live.nameOf(id) ?? null,
      isMine: (roomId) => live.store.getState().conversations.has(roomId),
      placeOf: (huddle) => {
        const s = live.store.getState();
        const room = huddle ? s.conversations.get(huddle.roomId) : undefined;
        return huddlePlace(huddle, room, s.members, live.viewer.memberId);
      },
      agent: (id) => {
        const m = live.store.getState().members.get(id);
        return m ? { id, name: m.displayName, handle: m.handle ?? "" } : undefined;
      },
      toast: (message, tone) => now().toast(message, tone ? { tone } : undefined),
      confirm: (question) => now().ask(question),
      voiceCallOpen: () => now().voice?.view != null,
      hangUpVoice: () => now().voice?.hangUp(),
      callSeconds: () => now().voice?.status?.maxSeconds ?? null,
      refreshVoice: () => now().voice?.refreshStatus(),
      webrtc: () => (now().props.webrtc ?? (() => canCall(probeMedia())))(),
      createMedia: () => (now().props.createMedia ?? (() => new HuddleMedia()))(),
      joinMuted: readJoinMuted,
      play: playHuddleSound,
      paused: isQuiet,
      focused: () => live.page.focused(),
      ringNotice: (huddle, invitedBy) => {
        const name = live.nameOf(invitedBy);
        const mine = live.store.getState().conversations.has(huddle.roomId);
        live.notifier.deliver({
          kind: "mention",
          title: name ?? "Someone",
          body: `${firstName(name ?? "Someone")} is inviting you to a huddle.`,
          target: mine ? { kind: "conversation", id: huddle.roomId } : null,
        });
      },
      leaveOnUnload: (huddleId) => {
        live.api
          .call("POST", `/api/huddles/${seg(huddleId)}/leave`, {}, { keepalive: true })
          .catch(() => {});
      },
      joinMeeting: (meetingId) => {
        const join = now().props.joinMeeting;
        return join ? join(meetingId) : Promise.reject(new Error("Meetings aren't here yet."));
      },
      focusOwnWindow: () => ownRef.current?.focus(),
      extensions,
    };
    return new HuddleEngine(deps);
  });
  useEffect(() => {
    engine.deps = { ...engine.deps, api, voiceApi: createVoiceApi(live.api), extensions };
  }, [engine, api, live.api, extensions]);

  const state = useSyncExternalStore(engine.subscribe, engine.getState, engine.getState);
  const connection = useConnection().connection;

  useEffect(() => engine.setEnabled(available), [engine, available]);
  useEffect(() => {
    if (!available || connection !== "online") return;
    void engine.load();
    return () => engine.cancelLoad();
  }, [engine, available, connection]);

  const presence = usePresenceSets();
  useEffect(() => {
    if (presence) engine.setInHuddle(presence.huddle);
  }, [engine, presence]);

  useLiveEvents("accepted", (event: LiveEvent) => {
    if (!available) return;
    const data = event as unknown as Record<string, unknown>;
    switch (event.type) {
      case "huddle.updated":
        engine.onUpdated(data.huddle as Huddle);
        break;
      case "huddle.ringing":
        engine.onRinging(data as unknown as HuddleRingingEvent);
        break;
      case "huddle.ring_stopped":
        engine.onRingStopped(data.huddleId as string);
        break;
      case "huddle.left":
        engine.onLeft(data as unknown as HuddleLeftEvent);
        break;
      case "huddle.presence":
        engine.setInHuddle(Array.isArray(data.memberIds) ? (data.memberIds as string[]) : []);
        break;
    }
  });

  // The leave that outlives the page, and leaving when the provider goes.
  useEffect(() => live.page.listen("beforeunload", () => engine.unload()), [live, engine]);
  useEffect(() => () => engine.dispose(), [engine]);

  // The pop-out window, and its voice-call hook.
  const [ownWindow, attachOwnWindow] = useState<OwnWindow | null>(null);
  useEffect(() => {
    ownRef.current = ownWindow;
  }, [ownWindow]);
  const register = voice?.registerHuddleHook;
  useEffect(() => register?.(() => engine.leave()), [register, engine]);

  const current = state.current ? (state.live.get(state.current.huddleId) ?? null) : null;
  const currentRoomId = state.current?.roomId ?? null;
  const mine = currentRoomId !== null && conversations.has(currentRoomId);
  const notesAvailable = notesFeature && mine && voiceOn;
  useEffect(() => engine.setNotesAllowed(notesAvailable), [engine, notesAvailable]);
  const agentsOffered = !!extensions.createBridge && agentsFeature && mine;

  // Permission requests of the runs the agents' work started, while they are live.
  const runs = useLive((s) => s.runs);
  const liveBridges = useMemo(
    () => state.bridgeViews.filter((b) => b.phase === "live" && b.actions.length),
    [state.bridgeViews],
  );
  useEffect(() => {
    for (const bridge of liveBridges) {
      const actions = bridge.actions as readonly CallAction[];
      for (const request of callPermissions(actions, runs.values()))
        engine.bridgePermission(bridge.agentId, request);
    }
  }, [liveBridges, runs, engine]);
  const media = (state.current?.media as HuddleMedia | undefined) ?? null;
  const notes = current?.notes ?? null;

  const onOpen = useCallback(
    (roomId: string, messageId?: string) => latest.current.props.onOpen(roomId, messageId),
    [],
  );
  useHuddleKeys(engine, available, viewerId);

  const supported = (props.webrtc ?? (() => canCall(probeMedia())))();
  const value = useMemo<HuddlesValue>(() => {
    const byRoom = (roomId: string) => {
      for (const huddle of state.live.values()) if (huddle.roomId === roomId) return huddle;
      return undefined;
    };
    return {
      available,
      supported,
      live: state.live,
      byRoom,
      ringing: engine.ringing(),
      current,
      currentRoomId,
      media,
      view: state.view,
      rejoining: state.rejoining,
      aloneLeft: state.aloneLeft,
      stayAlone: engine.stayAlone,
      inHuddle: state.inHuddle,
      busy: state.busy,
      windowOpen: state.windowOpen,
      expanded: state.expanded,
      ownWindow,
      attachOwnWindow,
      showWindow: engine.showWindow,
      hideWindow: engine.hideWindow,
      setExpanded: engine.setExpanded,
      start: (roomId) => engine.start(roomId),
      join: (huddleId) => engine.join(huddleId),
      joinMeeting: (meetingId, roomId) => engine.joinMeeting(meetingId, roomId),
      leave: () => void engine.leave(),
      decline: engine.decline,
      invite: engine.invite,
      end: engine.end,
      setMuted: engine.setMuted,
      setCamera: (on) => void media?.setCamera(on),
      setSharing: (on) => void media?.setSharing(on),
      react: (emoji) => media?.react(emoji),
      open: onOpen,
      member: mine,
      agentsAvailable: agentsOffered && voiceOn,
      agentsOffered,
      bridges: state.bridgeViews,
      addAgent: engine.addAgent,
      removeAgent: engine.removeAgent,
      askAgent: engine.askAgent,
      notesAvailable,
      notes,
      takingNotes: notes?.status === "on" && notes.by === viewerId,
      notesOn: engine.notesOn,
      notesOff: engine.notesOff,
      api,
    };
  }, [
    state,
    engine,
    available,
    supported,
    current,
    currentRoomId,
    media,
    ownWindow,
    onOpen,
    mine,
    agentsOffered,
    voiceOn,
    notesAvailable,
    notes,
    viewerId,
    api,
  ]);

  return (
    <HuddlesContext.Provider value={value}>
      {props.children}
      {asking && <GuardDialog ask={asking} onAnswer={answer} />}
    </HuddlesContext.Provider>
  );
}
