// The panel above the composer that shows what a command answered. Bodies from commands are
// Markdown and go only through the one renderer; everything else is plain text.
import { useEffect, useRef, useState, type KeyboardEvent, type ReactNode } from "react";
import { useLiveWorkspace } from "../../lib/live";
import { MarkdownSurface, renderBody } from "../../lib/markdown";
import { Button, Icon, IconButton, Spinner, useCopyText, type IconName } from "../../ui";
import { helpGroups, usage } from "../index";
import type { CommandContext, CommandRecord, Outcome } from "../types";
import { watchRun, type RunSource } from "./awaitRun";
import { commandIcon } from "./SlashMenu";
import "./commands.css";

export const COPY_FAILED = "Couldn't copy it";

export interface OutcomePanelProps {
  outcome: Outcome;
  commands: readonly CommandRecord[];
  context: CommandContext;
  /** Shows the next outcome: a confirmed preview, a chosen option, a finished run. */
  onOutcome(next: Outcome): void;
  onClose(): void;
  replaceText(markdown: string): void;
  sendText(markdown: string): void;
  cancelRun(runId: string): Promise<unknown>;
  /** Runs for the await panel; the open workspace's by default. */
  runs?: RunSource;
}

export function OutcomePanel(props: OutcomePanelProps) {
  const { outcome, onClose } = props;
  const onKeyDown = (event: KeyboardEvent<HTMLElement>) => {
    if (event.key !== "Escape") return;
    event.preventDefault();
    event.stopPropagation();
    onClose();
  };
  return (
    <section className="pm-outcome" data-kind={outcome.kind} onKeyDown={onKeyDown}>
      <OutcomeBody {...props} />
    </section>
  );
}

function OutcomeBody(props: OutcomePanelProps) {
  const { outcome } = props;
  switch (outcome.kind) {
    case "error":
      return <ErrorView {...props} outcome={outcome} />;
    case "preview":
    case "confirm":
      return <ConfirmView {...props} outcome={outcome} />;
    case "pick":
      return <PickView {...props} outcome={outcome} />;
    case "result":
      return <ResultView {...props} outcome={outcome} />;
    case "await":
      return props.runs ? (
        <AwaitView {...props} outcome={outcome} runs={props.runs} />
      ) : (
        <LiveAwaitView {...props} outcome={outcome} />
      );
    case "help":
      return <HelpView {...props} outcome={outcome} />;
    case "done":
      return null;
  }
}

type Of<K extends Outcome["kind"]> = Extract<Outcome, { kind: K }>;
type ViewProps<K extends Outcome["kind"]> = Omit<OutcomePanelProps, "outcome"> & {
  outcome: Of<K>;
};

function ErrorView({ outcome, onClose, sendText }: ViewProps<"error">) {
  const asText = outcome.sendAsText;
  return (
    <div className="pm-outcome__row" role="alert">
      <Icon name="circle-alert" className="pm-outcome__alert" />
      <p className="pm-outcome__text">{outcome.message}</p>
      <div className="pm-outcome__actions">
        {asText !== undefined && (
          <Button
            size="sm"
            variant="secondary"
            onClick={() => {
              onClose();
              sendText(asText);
            }}
          >
            Send as a message
          </Button>
        )}
        <Button size="sm" variant="ghost" onClick={onClose}>
          Dismiss
        </Button>
      </div>
    </div>
  );
}

/** Runs one step of a panel with its buttons disabled meanwhile. */
function useStep(onOutcome: (next: Outcome) => void) {
  const [busy, setBusy] = useState(false);
  const alive = useRef(true);
  useEffect(() => {
    alive.current = true;
    return () => {
      alive.current = false;
    };
  }, []);
  const run = async (step: () => Promise<Outcome> | Outcome) => {
    if (busy) return;
    setBusy(true);
    let next: Outcome;
    try {
      next = await step();
    } catch (error) {
      next = {
        kind: "error",
        message: error instanceof Error && error.message ? error.message : "That didn't work.",
      };
    }
    if (alive.current) setBusy(false);
    onOutcome(next);
  };
  return { busy, run };
}

function ConfirmView({ outcome, onOutcome, onClose }: ViewProps<"preview" | "confirm">) {
  const { busy, run } = useStep(onOutcome);
  const buttons = useRef<HTMLDivElement>(null);
  const preview = outcome.kind === "preview";
  useEffect(() => {
    if (preview) buttons.current?.querySelector("button")?.focus();
  }, [preview]);
  const actions = (
    <div className="pm-outcome__actions" ref={buttons}>
      <Button
        size="sm"
        variant={preview ? "primary" : "danger"}
        disabled={busy}
        onClick={() => void run(outcome.confirm)}
      >
        {busy ? "…" : outcome.action}
      </Button>
      <Button size="sm" variant="ghost" disabled={busy} onClick={onClose}>
        Cancel
      </Button>
    </div>
  );
  if (outcome.kind === "confirm") {
    return (
      <div className="pm-outcome__row">
        <Icon name="triangle-alert" className="pm-outcome__alert" />
        <p className="pm-outcome__text">{outcome.text}</p>
        {actions}
      </div>
    );
  }
  return (
    <div className="pm-outcome__stack">
      <h3 className="pm-outcome__title">Before it posts</h3>
      {outcome.where && (
        <p className="pm-outcome__muted">Posts in {outcome.where}, where everyone in it sees it:</p>
      )}
      <MarkdownSurface className="pm-outcome__body" html={renderBody(outcome.body)} />
      {outcome.note && <p className="pm-outcome__muted">{outcome.note}</p>}
      {actions}
    </div>
  );
}

function PickView({ outcome, onOutcome, onClose }: ViewProps<"pick">) {
  const { busy, run } = useStep(onOutcome);
  const list = useRef<HTMLDivElement>(null);
  useEffect(() => {
    list.current?.querySelector<HTMLButtonElement>("button")?.focus();
  }, []);
  const move = (event: KeyboardEvent<HTMLDivElement>) => {
    if (event.key !== "ArrowDown" && event.key !== "ArrowUp") return;
    const buttons = [...(list.current?.querySelectorAll<HTMLButtonElement>("button") ?? [])];
    if (buttons.length === 0) return;
    event.preventDefault();
    const at = buttons.indexOf(document.activeElement as HTMLButtonElement);
    const step = event.key === "ArrowDown" ? 1 : -1;
    buttons[(at + step + buttons.length) % buttons.length]?.focus();
  };
  return (
    <div className="pm-outcome__stack">
      <h3 className="pm-outcome__title">{outcome.title}</h3>
      <div className="pm-outcome__options" ref={list} onKeyDown={move}>
        {outcome.options.map((option) => (
          <button
            key={option.id}
            type="button"
            className="pm-outcome__option"
            disabled={busy}
            onClick={() => void run(() => outcome.choose(option.id))}
          >
            <Icon name={option.agent ? "agent" : "chevron-right"} size={14} />
            <span className="pm-outcome__option-label">{option.label}</span>
            {option.detail && <span className="pm-outcome__muted">{option.detail}</span>}
          </button>
        ))}
      </div>
      {outcome.note && <p className="pm-outcome__muted">{outcome.note}</p>}
      <div className="pm-outcome__actions">
        <Button size="sm" variant="ghost" disabled={busy} onClick={onClose}>
          Cancel
        </Button>
      </div>
    </div>
  );
}

function ResultView({ outcome, onClose, replaceText }: ViewProps<"result">) {
  const copyText = useCopyText();
  const [copyFailed, setCopyFailed] = useState(false);
  const copy = async () => {
    let ok: boolean;
    try {
      ok = await copyText(outcome.text);
    } catch {
      ok = false;
    }
    setCopyFailed(!ok);
  };
  return (
    <div className="pm-outcome__stack">
      <div className="pm-outcome__head">
        <Icon name={(outcome.icon as IconName | undefined) ?? "agent"} />
        <h3 className="pm-outcome__title">{outcome.title}</h3>
        <IconButton icon="x" size="sm" label="Close" onClick={onClose} />
      </div>
      <p className="pm-outcome__muted">Only you see this. Nothing was posted.</p>
      <MarkdownSurface className="pm-outcome__body" html={renderBody(outcome.text)} />
      <div className="pm-outcome__actions">
        <Button size="sm" variant="secondary" icon="copy" onClick={() => void copy()}>
          Copy
        </Button>
        {outcome.insertable && (
          <Button
            size="sm"
            variant="secondary"
            onClick={() => {
              replaceText(outcome.text);
              onClose();
            }}
          >
            Put in the box
          </Button>
        )}
        {copyFailed && (
          <span className="pm-outcome__muted" role="status">
            {COPY_FAILED}
          </span>
        )}
      </div>
    </div>
  );
}

function LiveAwaitView(props: ViewProps<"await">) {
  const live = useLiveWorkspace();
  const [runs] = useState<RunSource>(() => ({
    run: (id) => live.store.getState().runs.get(id),
    onWorkspaceEvent: live.onWorkspaceEvent,
  }));
  return <AwaitView {...props} runs={runs} />;
}

function AwaitView({
  outcome,
  runs,
  onOutcome,
  onClose,
  replaceText,
  cancelRun,
}: ViewProps<"await"> & { runs: RunSource }) {
  const [stopping, setStopping] = useState(false);
  const latest = useRef({ outcome, onOutcome, onClose, replaceText });
  useEffect(() => {
    latest.current = { outcome, onOutcome, onClose, replaceText };
  });
  const runId = outcome.runId;
  useEffect(
    () =>
      watchRun(runs, runId, (end) => {
        const {
          outcome: waiting,
          onOutcome: show,
          onClose: close,
          replaceText: put,
        } = latest.current;
        if (!end.ok) {
          show({ kind: "error", message: end.message });
          return;
        }
        waiting.done?.(end.text);
        if (waiting.mode === "insert") {
          put(end.text);
          close();
          return;
        }
        show({
          kind: "result",
          title: waiting.doneTitle ?? waiting.title,
          text: end.text,
          insertable: waiting.insertable,
        });
      }),
    [runs, runId],
  );
  const stop = async () => {
    setStopping(true);
    try {
      await cancelRun(runId);
    } catch {
      // The run goes on; the panel keeps waiting for it.
      setStopping(false);
    }
  };
  return (
    <div className="pm-outcome__row">
      <Spinner size={14} />
      <div className="pm-outcome__text">
        <strong>{outcome.title}</strong>
        <span className="pm-outcome__muted"> Only you see this.</span>
      </div>
      <div className="pm-outcome__actions">
        <Button size="sm" variant="secondary" disabled={stopping} onClick={() => void stop()}>
          Stop
        </Button>
      </div>
    </div>
  );
}

function HelpView({ outcome, commands, context, replaceText, onClose }: ViewProps<"help">) {
  const groups = helpGroups(commands, outcome.query, context);
  const query = outcome.query.trim().replace(/^\//, "");
  let body: ReactNode;
  if (groups.length === 0) {
    body = <p className="pm-outcome__muted">No command matches “{query}”.</p>;
  } else {
    body = groups.map((group) => (
      <div key={group.group} className="pm-outcome__help-group">
        <h4 className="pm-slash__group">{group.label}</h4>
        {group.commands.map((command) => (
          <button
            key={command.name}
            type="button"
            className="pm-outcome__help-row"
            title={`Start writing /${command.name}`}
            onClick={() => {
              replaceText(`/${command.name} `);
              onClose();
            }}
          >
            <Icon name={commandIcon(command)} size={14} />
            <span className="pm-slash__name">{usage(command)}</span>
            <span className="pm-slash__desc">{command.description}</span>
            {command.examples.length > 0 && (
              <span className="pm-outcome__muted">{command.examples.slice(0, 2).join(" · ")}</span>
            )}
          </button>
        ))}
      </div>
    ));
  }
  return (
    <div className="pm-outcome__stack">
      <div className="pm-outcome__head">
        <h3 className="pm-outcome__title">Slash commands</h3>
        <IconButton icon="x" size="sm" label="Close" onClick={onClose} />
      </div>
      <p className="pm-outcome__muted">
        Start a message with / to run one here. // at the start sends a slash.
      </p>
      <div className="pm-outcome__help">{body}</div>
    </div>
  );
}
