// One session read from the computer before it is picked: each turn's prompt, the tool steps and
// the reply as they would be imported.
import { useCallback, useMemo } from "react";
import { stampWithTime } from "../../../lib/dates";
import type { Gateway } from "../../../lib/live";
import { MarkdownSurface, renderWithoutMedia } from "../../../lib/markdown";
import { Banner, Button, Icon, Spinner, Isolate } from "../../../ui";
import { useChatClient } from "../client";
import type { HistorySession, PreviewTurn } from "../types";
import {
  canPick,
  historyRuntimeLabel,
  imagesText,
  pickButtonLabel,
  previewLine,
  resumeText,
  sessionKey,
  shownSteps,
  skippedText,
} from "./logic";
import { RuntimeTile } from "./RuntimeTile";
import { useLoaded } from "./useLoaded";

export interface SessionPreviewProps {
  chatId: string;
  computer: Gateway;
  agentName: string;
  session: HistorySession;
  /** The folder it was found in. */
  folder: string;
  picked: boolean;
  /** Whether the import already holds as many sessions as it takes. */
  full: boolean;
  onToggle(): void;
  onBack(): void;
}

export function SessionPreview({
  chatId,
  computer,
  agentName,
  session,
  folder,
  picked,
  full,
  onToggle,
  onBack,
}: SessionPreviewProps) {
  const client = useChatClient();
  const load = useCallback(
    () => client.preview(chatId, computer.id, session.runtime, session.sessionId),
    [client, chatId, computer.id, session.runtime, session.sessionId],
  );
  const { loaded } = useLoaded(`preview:${computer.id}:${sessionKey(session)}`, load);
  const runtime = historyRuntimeLabel(session.runtime);

  return (
    <section className="pm-himport__preview" aria-label={`Preview of ${session.title}`}>
      <header className="pm-himport__preview-head">
        <Button variant="ghost" size="sm" icon="arrow-left" onClick={onBack}>
          Back
        </Button>
        <RuntimeTile runtime={session.runtime} />
        <div className="pm-himport__text">
          <h3 className="pm-himport__title">{session.title}</h3>
          <span className="pm-himport__meta">{previewLine(session, folder)}</span>
        </div>
        <Button
          size="sm"
          variant={picked ? "secondary" : "primary"}
          icon={picked ? "check" : undefined}
          aria-pressed={picked}
          disabled={!picked && (full || !canPick(session))}
          onClick={onToggle}
        >
          {pickButtonLabel(session, picked)}
        </Button>
      </header>
      <div className="pm-himport__preview-body">
        {loaded.state === "loading" && (
          <p className="pm-himport__reading" aria-busy="true">
            <Spinner />
            Reading the session on <Isolate>{computer.name}</Isolate>…
          </p>
        )}
        {loaded.state === "failed" && <Banner tone="danger">{loaded.error}</Banner>}
        {loaded.state === "ready" && (
          <>
            <p className="pm-himport__note">
              <Icon name="info" size={14} />
              {resumeText(session, loaded.value, computer.name)}
            </p>
            {skippedText(loaded.value.skipped) && (
              <p className="pm-himport__note">{skippedText(loaded.value.skipped)}</p>
            )}
            <ol className="pm-himport__turns">
              {loaded.value.turns.map((turn) => (
                <Turn key={turn.key} turn={turn} agentName={agentName} runtime={runtime} />
              ))}
            </ol>
          </>
        )}
      </div>
    </section>
  );
}

function Turn({
  turn,
  agentName,
  runtime,
}: {
  turn: PreviewTurn;
  agentName: string;
  runtime: string;
}) {
  const { shown, more } = shownSteps(turn.steps);
  // Imported replies are someone else's text: only the one renderer, without media, draws them.
  const html = useMemo(() => (turn.reply ? renderWithoutMedia(turn.reply) : ""), [turn.reply]);
  const images = imagesText(turn.images);
  return (
    <li className="pm-himport__turn">
      <div className="pm-himport__who">
        You <time>{stampWithTime(turn.at)}</time>
      </div>
      <p className="pm-himport__prompt">{turn.prompt}</p>
      {images && (
        <p className="pm-himport__images">
          <Icon name="image" size={13} />
          {images}
        </p>
      )}
      {(turn.reply || shown.length > 0) && (
        <div className="pm-himport__reply">
          <div className="pm-himport__who">
            <Isolate>{agentName}</Isolate> from {runtime} <time>{stampWithTime(turn.replyAt)}</time>
          </div>
          {shown.length > 0 && (
            <ul className="pm-himport__steps">
              {shown.map((step, i) => (
                <li key={i}>
                  <code>{step}</code>
                </li>
              ))}
              {more > 0 && <li className="pm-himport__more">and {more} more</li>}
            </ul>
          )}
          {html && <MarkdownSurface html={html} className="pm-himport__answer" />}
        </div>
      )}
    </li>
  );
}
