// What an agent remembers for one chat. Loaded when the chat opens and again when a run of
// the chat ends; on focus and every REFRESH_EVERY_MS while the page shows, but never within
// REFRESH_GAP_MS of the last load.
import { useCallback, useEffect, useMemo, useRef, useState } from "react";
import { errorText } from "../../../lib/api/errors";
import type { Conversation, Member } from "../../../lib/api/types";
import { useWorkspace } from "../../../lib/live";
import { FINISHED_RUN_STATUSES } from "../../../lib/live/types";
import { browserPage, type PageEnv } from "../../../lib/live/page";
import { readStored, writeStored } from "../../../lib/prefs/storage";
import { chatMemorySeenKey } from "../../../lib/storageKeys";
import { useToast } from "../../../ui";
import { useMemoryClient } from "../../memory/client";
import { useForget } from "../../memory/forget";
import { chatMemoryLists, freshMemories } from "../../memory/rules";
import type { MemoryRecord, RememberBody } from "../../memory/types";
import { REMEMBER_MAX } from "./phrases";

export const REFRESH_EVERY_MS = 180_000;
export const REFRESH_GAP_MS = 60_000;

const ENDED: ReadonlySet<string> = new Set([...FINISHED_RUN_STATUSES, "interrupted"]);

export interface ChatMemory {
  /** The first load of this chat's memories is on its way. */
  loading: boolean;
  /** Why the first load failed, or null. */
  error: string | null;
  /** Learned from or kept for this chat, newest first. */
  here: MemoryRecord[];
  /** Kept for the viewer from elsewhere, pinned first. */
  forYou: MemoryRecord[];
  /** Here-memories new since the panel was last seen, not added by the viewer. */
  fresh: MemoryRecord[];
  /** Marks the chat's memory seen (opening the panel). */
  markSeen(): void;
  /** The viewer owns the agent: what they teach it is kept for all their requests. */
  isOwner: boolean;
  /** Teaches the agent `content`; true once it is kept. */
  remember(content: string): Promise<boolean>;
  /** Forgets with undo. */
  forget(memoryId: string): void;
}

export interface ChatMemoryOptions {
  page?: PageEnv;
}

interface Loaded {
  key: string;
  list: MemoryRecord[] | null;
  error: string | null;
}

/** Loads the agent's memories for a chat and keeps them fresh. */
export function useChatMemory(
  chat: Conversation,
  agent: Member | undefined,
  options: ChatMemoryOptions = {},
): ChatMemory {
  const page = options.page ?? browserPage;
  const ws = useWorkspace();
  const client = useMemoryClient();
  const toast = useToast();
  const agentId = agent?.id ?? "";
  const agentName = agent?.displayName || "The agent";
  const viewerId = ws.me?.id ?? "";
  const isOwner = !!agent?.agent?.ownerMemberId && agent.agent.ownerMemberId === viewerId;
  const chatId = chat.id;
  const key = `${chatId}\n${agentId}`;

  const [loaded, setLoaded] = useState<Loaded>({ key: "", list: null, error: null });
  const current = loaded.key === key ? loaded : null;
  const memories = current?.list ?? null;

  const seq = useRef(0);
  const lastLoad = useRef(Number.NEGATIVE_INFINITY);
  const load = useCallback(() => {
    if (!agentId) return;
    const mine = ++seq.current;
    lastLoad.current = page.now();
    client.memories(agentId).then(
      (list) => {
        if (mine === seq.current) setLoaded({ key, list, error: null });
      },
      (error: unknown) => {
        if (mine !== seq.current) return;
        // A failed refresh keeps what was shown.
        setLoaded((prev) =>
          prev.key === key && prev.list && !prev.error
            ? prev
            : { key, list: [], error: errorText(error) || "Couldn't load what it remembers." },
        );
      },
    );
  }, [agentId, client, key, page]);

  useEffect(() => {
    load();
  }, [load]);

  // The seen marker starts when the chat is first opened on this device.
  const [seen, setSeen] = useState<{ chatId: string; at: string | null }>({
    chatId: "",
    at: null,
  });
  useEffect(() => {
    const storageKey = chatMemorySeenKey(chatId);
    let at = readStored(storageKey);
    if (!at) {
      at = new Date(page.now()).toISOString();
      writeStored(storageKey, at);
    }
    setSeen({ chatId, at });
  }, [chatId, page]);
  const seenAt = seen.chatId === chatId ? seen.at : null;

  const markSeen = useCallback(() => {
    const at = new Date(page.now()).toISOString();
    writeStored(chatMemorySeenKey(chatId), at);
    setSeen({ chatId, at });
  }, [chatId, page]);

  // A run of this chat that ends may have taught the agent something.
  const runs = ws.state.runs;
  const statuses = useRef<{ chatId: string; map: Map<string, string> }>({
    chatId: "",
    map: new Map(),
  });
  useEffect(() => {
    const before = statuses.current.chatId === chatId ? statuses.current.map : new Map();
    const now = new Map<string, string>();
    let ended = false;
    for (const run of runs.values()) {
      if (run.roomId !== chatId) continue;
      now.set(run.id, run.status);
      const was = before.get(run.id);
      if (was !== undefined && !ENDED.has(was) && ENDED.has(run.status)) ended = true;
    }
    statuses.current = { chatId, map: now };
    if (ended) load();
  }, [runs, chatId, load]);

  useEffect(() => {
    const refresh = () => {
      if (page.visible() && page.now() - lastLoad.current >= REFRESH_GAP_MS) load();
    };
    const timer = page.setInterval(refresh, REFRESH_EVERY_MS);
    const stop = page.listen("focus", refresh);
    return () => {
      page.clearInterval(timer);
      stop();
    };
  }, [load, page]);

  const forgetting = useForget({
    agentId,
    agentName,
    client,
    failText: "Couldn't forget it.",
    page,
    onForgotten: (id) =>
      setLoaded((prev) =>
        prev.list ? { ...prev, list: prev.list.filter((m) => m.id !== id) } : prev,
      ),
  });

  const people = ws.people;
  const named = useMemo(() => people.map((p) => ({ id: p.id, name: p.displayName })), [people]);
  const { here, forYou } = useMemo(
    () =>
      chatMemoryLists(memories ?? [], {
        chatId,
        viewerId,
        isOwner,
        people: named,
        now: new Date(page.now()),
        hidden: forgetting.hidden,
      }),
    [memories, chatId, viewerId, isOwner, named, page, forgetting.hidden],
  );
  const fresh = useMemo(() => freshMemories(here, seenAt, viewerId), [here, seenAt, viewerId]);

  const remember = useCallback(
    async (content: string) => {
      const text = content.trim();
      if (!agentId || !text || text.length > REMEMBER_MAX) return false;
      const body: RememberBody = isOwner
        ? { content: text }
        : { content: text, scope: "conversation", roomId: chatId };
      try {
        const memory = await client.remember(agentId, body);
        setLoaded((prev) =>
          prev.key === key
            ? { ...prev, list: [memory, ...(prev.list ?? []).filter((m) => m.id !== memory.id)] }
            : prev,
        );
        toast(`${agentName} will remember it`);
        return true;
      } catch (error) {
        toast(errorText(error) || "Couldn't save it.", { tone: "danger" });
        return false;
      }
    },
    [agentId, agentName, chatId, client, isOwner, key, toast],
  );

  return {
    loading: !!agentId && !current,
    error: current?.error ?? null,
    here,
    forYou,
    fresh,
    markSeen,
    isOwner,
    remember,
    forget: forgetting.forget,
  };
}
