import { useCallback, useEffect, useRef, useState } from "react";
import { Banner, Button, Choices, Spinner } from "../ui";
import {
  MISSING_TEXT,
  chooserView,
  keySelection,
  needsFullCheck,
  type ClaudeReport,
} from "./claudeWhere";
import type { GatewayNative } from "./native";
import type { MachineWord } from "./thisComputer";

export interface ClaudeCodeChooserProps {
  native: Pick<GatewayNative, "claudeWhere" | "windowsShell">;
  machine: MachineWord;
  /** In Settings the agent folder is shown too. */
  showFolder?: boolean;
  onReport?: (report: ClaudeReport | null) => void;
}

const messageOf = (e: unknown) => (e instanceof Error ? e.message : String(e));

/** "Where is Claude Code?": Windows only, in onboarding and in the This-computer card. */
export function ClaudeCodeChooser({
  native,
  machine,
  showFolder,
  onReport,
}: ClaudeCodeChooserProps) {
  const [report, setReport] = useState<ClaudeReport | null>(null);
  const [phase, setPhase] = useState<"loading" | "checking" | "idle">("loading");
  const [error, setError] = useState<string | null>(null);
  const live = useRef(true);
  const reported = useRef(onReport);
  reported.current = onReport;

  const take = useCallback((next: ClaudeReport | null) => {
    if (!live.current) return;
    setReport(next);
    reported.current?.(next);
  }, []);

  // Only the latest look counts: an earlier answer arriving late must not replace a newer one.
  const latest = useRef(0);
  const run = useCallback(
    async (work: () => Promise<ClaudeReport | null>, busy: "loading" | "checking") => {
      const turn = ++latest.current;
      const current = () => live.current && turn === latest.current;
      setPhase(busy);
      setError(null);
      try {
        const next = await work();
        if (current()) take(next);
      } catch (e) {
        if (current()) setError(messageOf(e));
      } finally {
        if (current()) setPhase("idle");
      }
    },
    [take],
  );

  useEffect(() => {
    live.current = true;
    if (!native.windowsShell) return;
    void run(async () => {
      const quick = await native.claudeWhere({ quick: true });
      return quick && needsFullCheck(quick) ? native.claudeWhere({ quick: false }) : quick;
    }, "loading");
    return () => {
      live.current = false;
    };
  }, [native, run]);

  if (!native.windowsShell) return null;
  const view = report ? chooserView(report, machine) : null;
  const checkAgain = (
    <Button
      variant="secondary"
      size="sm"
      disabled={phase !== "idle"}
      onClick={() => void run(() => native.claudeWhere({ quick: false }), "checking")}
    >
      {phase === "checking" ? "Checking…" : "Check again"}
    </Button>
  );

  return (
    <section className="pm-claude-where" aria-label="Where is Claude Code?">
      <h3>Where is Claude Code?</h3>
      {phase === "loading" && (
        <p className="pm-computers-muted">
          <Spinner size={14} /> Looking on Windows and in WSL…
        </p>
      )}
      {view?.mode === "missing" && <p>{MISSING_TEXT}</p>}
      {view?.mode === "single" && (
        <p>
          <strong>{view.options[0]!.label}</strong> {view.options[0]!.detail}
        </p>
      )}
      {view?.mode === "choice" && (
        <Choices
          name="claude-where"
          value={view.selectedKey ?? undefined}
          options={view.options.map((o) => ({ id: o.key, label: o.label, detail: o.detail }))}
          onChange={(key) =>
            void run(
              () => native.claudeWhere({ choose: keySelection(key), quick: true }),
              "checking",
            )
          }
        />
      )}
      {view?.hints.map((h) => (
        <p key={h} className="pm-computers-muted">
          {h}
        </p>
      ))}
      {view?.notProbed && <p className="pm-computers-muted">{view.notProbed}</p>}
      {showFolder && report?.agentFolder && (
        <p className="pm-computers-muted">
          New agents get their folders in <code>{report.agentFolder}</code>.
        </p>
      )}
      {phase !== "loading" && checkAgain}
      {error && <Banner tone="danger">{error}</Banner>}
    </section>
  );
}
