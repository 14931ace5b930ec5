// Slash commands in a composer: the menu while a name is typed, the hint line once arguments
// are, and the outcome panel after a run. The composer hands its keys here first.
import { useCallback, useEffect, useMemo, useRef, useState, type ReactNode } from "react";
import {
  availabilityOf,
  classify,
  findCommand,
  liveParse,
  menuEntries,
  runCommand,
} from "../index";
import type { ComposerActions, Outcome, SlashSetup, TypedText } from "../types";
import type { RunSource } from "./awaitRun";
import { composing, menuKey, type KeyLike } from "./menuKeys";
import { OutcomePanel } from "./OutcomePanel";
import { HintLine, SlashMenu } from "./SlashMenu";

export const COMMANDS_UNREACHABLE =
  "Commands couldn't be loaded. Check your connection, then send it again.";

export interface SlashCommandsOptions {
  setup: SlashSetup | null;
  actions: ComposerActions;
  /** The composer's text as Markdown, and unescaped. */
  markdown: string;
  plain: string;
  replaceText(markdown: string): void;
  /** Puts this exact text in the box, caret at its end: a picked name keeps its space. */
  putText(text: string): void;
  clear(): void;
  sendText(markdown: string): void;
  /** For tests: where awaited runs are followed. */
  runs?: RunSource;
}

export interface SlashCommands {
  menu: ReactNode;
  hint: ReactNode;
  panel: ReactNode;
  /** True when the key was used. */
  onKeyDown(event: KeyLike): boolean;
  /** True when the text was a command (or an escaped slash) and was dealt with. */
  submit(): Promise<boolean>;
}

export function useSlashCommands(options: SlashCommandsOptions): SlashCommands {
  const { setup, plain } = options;
  const [outcome, setOutcome] = useState<Outcome | null>(null);
  const [hiddenFor, setHiddenFor] = useState<string | null>(null);
  const [cursor, setCursor] = useState({ query: "", index: 0 });
  // Handlers read the newest text and actions without being rebuilt on every key.
  const latest = useRef(options);
  useEffect(() => {
    latest.current = options;
  });
  // A newer run replaces the outcome of an older one still going.
  const runs = useRef(0);

  const parse = setup ? liveParse(plain) : null;
  const naming = parse && parse.args === null ? parse.name : null;
  const entries = useMemo(
    () => (setup && naming !== null ? menuEntries(setup.commands, naming, setup.context) : []),
    [setup, naming],
  );
  const menuOpen = naming !== null && naming !== hiddenFor && entries.length > 0;
  const active =
    menuOpen && cursor.query === naming ? Math.min(cursor.index, entries.length - 1) : 0;
  const moveTo = useCallback(
    (index: number) => setCursor({ query: naming ?? "", index }),
    [naming],
  );

  const show = useCallback((next: Outcome | null) => {
    if (next?.kind === "done") {
      setOutcome(null);
      latest.current.clear();
      return;
    }
    setOutcome(next);
  }, []);

  const run = useCallback(
    async (typed: TypedText): Promise<boolean> => {
      const { setup: current, actions } = latest.current;
      if (!current) return false;
      const ticket = ++runs.current;
      let { commands, deps } = current;
      if (current.complete) {
        try {
          ({ commands, deps } = await current.complete());
        } catch {
          // The text stays in the box to send again; it never goes out as a message.
          if (ticket === runs.current) show({ kind: "error", message: COMMANDS_UNREACHABLE });
          return true;
        }
      }
      const next = await runCommand(commands, typed, current.context, current.environment(), {
        ...deps,
        composer: actions,
      });
      if (!next) return false;
      if (ticket === runs.current) show(next);
      return true;
    },
    [show],
  );

  const submit = useCallback(async (): Promise<boolean> => {
    const { setup: current, markdown: md, plain: text, sendText } = latest.current;
    if (!current) return false;
    if (classify(text).kind === "escaped") {
      // "//x" is sent as "/x", the rest of its Markdown untouched.
      sendText(md.replace(/^(\s*)\//, "$1"));
      return true;
    }
    return run({ markdown: md, plain: text });
  }, [run]);

  const pick = useCallback(
    (index: number, key: "Enter" | "Tab") => {
      const action = menuKey({ key, preventDefault: () => {} }, entries, index, naming ?? "");
      if (action?.kind === "run") {
        const line = `/${action.name}`;
        void run({ markdown: line, plain: line });
      } else if (action?.kind === "insert") {
        latest.current.putText(action.text);
      }
    },
    [entries, naming, run],
  );

  const onKeyDown = useCallback(
    (event: KeyLike): boolean => {
      if (composing(event)) return false;
      if (menuOpen) {
        const action = menuKey(event, entries, active, naming ?? "");
        if (action) {
          event.preventDefault();
          if (action.kind === "move") moveTo(action.index);
          else if (action.kind === "hide") setHiddenFor(naming);
          else pick(active, event.key === "Tab" ? "Tab" : "Enter");
          return true;
        }
      }
      if (outcome && event.key === "Escape") {
        event.preventDefault();
        setOutcome(null);
        return true;
      }
      return false;
    },
    [menuOpen, entries, active, naming, moveTo, pick, outcome],
  );

  let hint: ReactNode = null;
  if (setup && parse && parse.args !== null) {
    const command = findCommand(setup.commands, parse.name);
    const availability = command ? availabilityOf(command, setup.context) : false;
    if (command && availability !== false) {
      hint = (
        <HintLine
          command={command}
          reason={typeof availability === "string" ? availability : null}
        />
      );
    }
  }

  const menu = menuOpen ? (
    <SlashMenu
      entries={entries}
      active={active}
      grouped={naming === ""}
      onPick={(index) => pick(index, "Enter")}
      onHover={moveTo}
    />
  ) : null;

  const panel =
    outcome && setup ? (
      <OutcomePanel
        outcome={outcome}
        commands={setup.commands}
        context={setup.context}
        onOutcome={show}
        onClose={() => setOutcome(null)}
        replaceText={(text) => latest.current.replaceText(text)}
        sendText={(text) => latest.current.sendText(text)}
        cancelRun={(runId) => setup.deps.api.cancelRun(runId)}
        runs={options.runs}
      />
    ) : null;

  return { menu, hint, panel, onKeyDown, submit };
}
