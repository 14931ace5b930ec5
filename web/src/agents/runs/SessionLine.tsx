// The agent owner's way back into a run's session: the command, and opening or copying it.
import { useEffect, useState } from "react";
import { Button, Icon, useToast } from "../../ui";
import { copyText, hostName, runtimeLabel } from "../../desktop";
import type { Run } from "../../lib/live";
import { runFields } from "./model";
import {
  COPIED_INSTEAD,
  OPEN_FAILED,
  openSessionWithToast,
  sessionTarget,
  targetCommand,
} from "./session";
import type { RunComputerInfo } from "./RunCardView";

/** This computer's host name, asked once (null in a browser). */
export function useThisHost(): string | null {
  const [host, setHost] = useState<string | null>(null);
  useEffect(() => {
    let live = true;
    void hostName().then((name) => live && setHost(name));
    return () => {
      live = false;
    };
  }, []);
  return host;
}

export function SessionLine({
  run,
  ownsAgent,
  computer,
}: {
  run: Run;
  ownsAgent: boolean;
  computer: RunComputerInfo | null;
}) {
  const toast = useToast();
  const thisHost = useThisHost();
  const [busy, setBusy] = useState(false);
  if (!ownsAgent) return null;
  const session = runFields(run).session;
  const target = sessionTarget(run);
  const command = targetCommand(target);
  const note = typeof session?.note === "string" ? session.note.trim() : "";
  if (!command && !note) return null;
  const runtime = runtimeLabel(target?.runtime ?? session?.runtime);
  const visible = session?.mode === "visible";
  const here = !!thisHost && !!computer?.hostname && thisHost === computer.hostname;

  const open = async () => {
    if (!target) return;
    setBusy(true);
    try {
      await openSessionWithToast(target, toast);
    } finally {
      setBusy(false);
    }
  };
  const copy = async () => {
    if (!command) return;
    setBusy(true);
    try {
      const ok = await copyText(command).catch(() => false);
      if (ok) toast(COPIED_INSTEAD);
      else toast(OPEN_FAILED, { tone: "danger" });
    } finally {
      setBusy(false);
    }
  };

  return (
    <div className="pm-run__session">
      {command && target && (
        <div className="pm-run__session-row">
          <Icon name="terminal" size={14} />
          <span className="pm-run__session-label">
            {visible ? `In ${runtime}` : `Saved as a ${runtime} session`}
          </span>
          <code className="pm-run__command" title={command}>
            {command}
          </code>
          {here ? (
            <Button
              size="sm"
              variant="secondary"
              icon="external-link"
              disabled={busy}
              onClick={() => void open()}
            >
              {visible ? `Open in ${runtime}` : `Continue in ${runtime}`}
            </Button>
          ) : (
            <Button
              size="sm"
              variant="secondary"
              icon="copy"
              disabled={busy}
              onClick={() => void copy()}
            >
              Copy command
            </Button>
          )}
        </div>
      )}
      {note && (
        <p className="pm-run__note">
          <Icon name="info" size={14} />
          <span>{note}</span>
        </p>
      )}
    </div>
  );
}
