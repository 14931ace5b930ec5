// "Where it lives": the app's conversation, and moving it to another with a preview of the change.
import { useEffect, useMemo, useState } from "react";
import { useWorkspace, isAgentConversation } from "../../lib/live";
import { errorText } from "../../lib/api/errors";
import { ConfirmButton, Select, Spinner } from "../../ui";
import type { AppsClient } from "../client";
import type { App, MovePreview } from "../types";
import type { Act } from "./act";
import { moveLabel, movePhrases } from "./settingsText";

export interface MoveSectionProps {
  app: App;
  api: AppsClient;
  act: Act;
  where: string;
  manage: boolean;
}

type Preview =
  | { kind: "none" }
  | { kind: "loading"; to: string }
  | { kind: "ready"; to: string; preview: MovePreview }
  | { kind: "failed"; to: string; message: string };

export function MoveSection({ app, api, act, where, manage }: MoveSectionProps) {
  const ws = useWorkspace();
  const [to, setTo] = useState("");
  const [preview, setPreview] = useState<Preview>({ kind: "none" });
  const { conversations } = ws.state;
  const { conversationTitle } = ws;

  const choices = useMemo(
    () =>
      [...conversations.values()]
        .filter((c) => c.id !== app.roomId && !c.archivedAt)
        .map((c) => ({
          value: c.id,
          label: moveLabel({
            kind:
              c.kind === "room"
                ? "room"
                : isAgentConversation(c) || c.kind === "agent"
                  ? "agent"
                  : "other",
            name: c.kind === "room" ? (c.name ?? "") : conversationTitle(c),
            private: c.private === true,
          }),
        }))
        .sort((a, b) => a.label.localeCompare(b.label)),
    [conversations, conversationTitle, app.roomId],
  );

  useEffect(() => {
    if (!to) return;
    let live = true;
    setPreview({ kind: "loading", to });
    api.movePreview(app.id, to).then(
      (answer) => live && setPreview({ kind: "ready", to, preview: answer }),
      (e: unknown) => live && setPreview({ kind: "failed", to, message: errorText(e) }),
    );
    return () => {
      live = false;
    };
  }, [api, app.id, to]);

  const ready = preview.kind === "ready" && preview.to === to ? preview.preview : null;
  const target = ready?.to.label ?? choices.find((c) => c.value === to)?.label ?? "";
  return (
    <section className="pm-appsettings__section" aria-label="Where it lives">
      <h3>Where it lives</h3>
      <div className="pm-appsettings__item">
        <div>
          <strong>In</strong> <span>{where}</span>
        </div>
      </div>
      {manage && (
        <>
          <p>
            Move it to another conversation you're in. It keeps its releases, data, saved views and
            approvals; only who can open it changes.
          </p>
          <Select
            aria-label="Move to"
            placeholder="Choose a conversation"
            value={to}
            options={choices}
            onChange={(e) => setTo(e.target.value)}
          />
          {preview.kind === "loading" && <Spinner />}
          {preview.kind === "failed" && (
            <p role="alert" className="pm-appsettings__error">
              {preview.message}
            </p>
          )}
          {ready && (
            <div className="pm-appsettings__preview">
              {movePhrases(ready, app.visibility).map((line) => (
                <p key={line}>{line}</p>
              ))}
              <ConfirmButton
                variant="primary"
                confirmLabel={`Move to ${target}`}
                onConfirm={() =>
                  void act(() => api.move(app.id, to), `Moved to ${target}`).then((ok) => {
                    if (!ok) return;
                    setTo("");
                    setPreview({ kind: "none" });
                  })
                }
              >
                Move it
              </ConfirmButton>
            </div>
          )}
        </>
      )}
    </section>
  );
}
