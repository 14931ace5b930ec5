// The decision card of an owner ask (Activity): what is asked, the ticks, and Allow, Reply or
// Decline. It changes nothing itself: the answer of each request replaces the store's copy.
import { useId, useState } from "react";
import { shortStamp } from "../../../lib/dates";
import { firstName } from "../../../lib/live";
import { Button, Field, Icon, Select, TextArea } from "../../../ui";
import { useOwnerAsksClient, type OwnerAskScope } from "../../clients/ownerAsks";
import { useAction } from "../../useAction";
import { useNameOf } from "./names";
import { useOwnerAskStore } from "./OwnerAsksProvider";
import { accessOf, cardHead, commandLabel, hasAccess, isDecidable, settledLine } from "./phrases";
import { commandRefusal, initialTicks, nothingTicked, tickedAccess, type Ticks } from "./ticks";
import type { OwnerAccess, OwnerAsk } from "./types";
import "./owner.css";

type Mode = "main" | "reply" | "decline";

const REPLY_MAX = 8000;
const DECLINE_MAX = 500;

export interface OwnerAskCardProps {
  ask: OwnerAsk;
  /** The current time, for the stamps. */
  now?: () => Date;
}

export function OwnerAskCard({ ask, now = () => new Date() }: OwnerAskCardProps) {
  const nameOf = useNameOf();
  const requester = nameOf(ask.requesterId) ?? "Someone";
  const requesterFirst = firstName(requester);
  const agent = nameOf(ask.agentId) ?? "An agent";
  const access = accessOf(ask.access);
  const asksAccess = hasAccess(access);
  const decidable = isDecidable(ask);
  const [mode, setMode] = useState<Mode>(asksAccess ? "main" : "reply");
  const [ticks, setTicks] = useState<Ticks>(() => initialTicks(access));
  const head = cardHead(ask, requester, agent);
  const headId = useId();

  return (
    <article className="pm-ownerask" aria-labelledby={headId}>
      <header className="pm-ownerask__head">
        <Icon name={asksAccess ? "key-round" : "message-square"} size={16} />
        <span id={headId} className="pm-ownerask__title">
          {head}
        </span>
        {ask.createdAt && (
          <time className="pm-ownerask__time" dateTime={ask.createdAt}>
            {shortStamp(ask.createdAt, now())}
          </time>
        )}
      </header>
      {ask.triggerExcerpt && (
        <figure className="pm-ownerask__quote">
          <figcaption>{requesterFirst} wrote</figcaption>
          <blockquote>{ask.triggerExcerpt}</blockquote>
        </figure>
      )}
      {ask.question && <p className="pm-ownerask__question">{ask.question}</p>}
      {asksAccess && (
        <AccessTicks
          access={access}
          ticks={ticks}
          onChange={setTicks}
          disabled={!decidable || mode !== "main"}
        />
      )}
      {ask.why && <p className="pm-ownerask__why">Why: {ask.why}</p>}
      {decidable ? (
        <Decision
          ask={ask}
          mode={mode}
          setMode={setMode}
          asksAccess={asksAccess}
          sent={tickedAccess(access, ticks)}
          nothing={nothingTicked(access, ticks)}
          agent={agent}
          requesterFirst={requesterFirst}
        />
      ) : (
        <p className="pm-ownerask__settled" data-status={ask.status}>
          {settledLine(ask, nameOf, now())}
        </p>
      )}
    </article>
  );
}

interface AccessTicksProps {
  access: OwnerAccess;
  ticks: Ticks;
  onChange: (ticks: Ticks) => void;
  disabled: boolean;
}

function AccessTicks({ access, ticks, onChange, disabled }: AccessTicksProps) {
  const setFolder = (i: number, change: Partial<Ticks["folders"][number]>) =>
    onChange({
      ...ticks,
      folders: ticks.folders.map((f, j) => (j === i ? { ...f, ...change } : f)),
    });
  const flip = (list: "commands" | "web", i: number, on: boolean) =>
    onChange({ ...ticks, [list]: ticks[list].map((v, j) => (j === i ? on : v)) });
  return (
    <ul className="pm-ownerask__access" aria-label="Asked access">
      {access.folders.map((f, i) => {
        const tick = ticks.folders[i]!;
        return (
          <li key={`f${i}`}>
            <label className="pm-ownerask__tick">
              <input
                type="checkbox"
                checked={tick.on}
                disabled={disabled}
                onChange={(e) => setFolder(i, { on: e.target.checked })}
              />
              <Icon name="folder" size={14} />
              <span className="pm-ownerask__item">{f.path}</span>
            </label>
            {f.edit ? (
              <label className="pm-ownerask__sub">
                <input
                  type="checkbox"
                  checked={tick.on && tick.edit}
                  disabled={disabled || !tick.on}
                  onChange={(e) => setFolder(i, { edit: e.target.checked })}
                />
                Can change files
              </label>
            ) : (
              <span className="pm-ownerask__kind">Read only</span>
            )}
          </li>
        );
      })}
      {access.commands.map((rule, i) => {
        const refusal = commandRefusal(rule);
        return (
          <li key={`c${i}`} data-refused={refusal ? true : undefined}>
            <label className="pm-ownerask__tick" title={refusal ?? rule}>
              <input
                type="checkbox"
                checked={!refusal && ticks.commands[i] === true}
                disabled={disabled || !!refusal}
                onChange={(e) => flip("commands", i, e.target.checked)}
              />
              <Icon name="terminal" size={14} />
              <code className="pm-ownerask__item">{refusal ? rule : commandLabel(rule)}</code>
            </label>
            <span className="pm-ownerask__kind">Command</span>
          </li>
        );
      })}
      {access.web.map((host, i) => (
        <li key={`w${i}`}>
          <label className="pm-ownerask__tick">
            <input
              type="checkbox"
              checked={ticks.web[i] === true}
              disabled={disabled}
              onChange={(e) => flip("web", i, e.target.checked)}
            />
            <Icon name="globe" size={14} />
            <span className="pm-ownerask__item">{host}</span>
          </label>
          <span className="pm-ownerask__kind">Website</span>
        </li>
      ))}
    </ul>
  );
}

const SCOPES = (requesterFirst: string) => [
  { value: "request", label: "Just this request" },
  { value: "conversation", label: "This conversation, for 24 hours" },
  { value: "always", label: `Always for ${requesterFirst}` },
];

interface DecisionProps {
  ask: OwnerAsk;
  mode: Mode;
  setMode: (mode: Mode) => void;
  asksAccess: boolean;
  sent: OwnerAccess;
  nothing: boolean;
  agent: string;
  requesterFirst: string;
}

function Decision({
  ask,
  mode,
  setMode,
  asksAccess,
  sent,
  nothing,
  agent,
  requesterFirst,
}: DecisionProps) {
  const client = useOwnerAsksClient();
  const store = useOwnerAskStore();
  const { busy, run } = useAction();
  const [scope, setScope] = useState<OwnerAskScope>("request");
  const [text, setText] = useState("");
  const scopeId = useId();

  const decide = (name: string, decision: Parameters<typeof client.decide>[1], done: string) =>
    run(
      name,
      () => client.decide(ask.id, decision),
      (answer) => {
        store?.replace(answer);
        return done;
      },
    );

  const open = (next: Mode) => {
    setText("");
    setMode(next);
  };

  if (mode === "main") {
    return (
      <div className="pm-ownerask__decide">
        <div className="pm-ownerask__scope">
          <label htmlFor={scopeId}>For how long</label>
          <Select
            id={scopeId}
            options={SCOPES(requesterFirst)}
            value={scope}
            onChange={(e) => setScope(e.target.value as OwnerAskScope)}
          />
        </div>
        <div className="pm-ownerask__actions">
          <Button variant="secondary" size="sm" disabled={!!busy} onClick={() => open("reply")}>
            Reply
          </Button>
          <Button variant="secondary" size="sm" disabled={!!busy} onClick={() => open("decline")}>
            Decline
          </Button>
          <Button
            variant="agent"
            size="sm"
            disabled={!!busy || nothing}
            onClick={() =>
              void decide(
                "allow",
                { action: "allow", access: sent, scope },
                `Allowed. ${agent} carries on for ${requesterFirst}.`,
              )
            }
          >
            {nothing ? "Pick something to allow" : "Allow"}
          </Button>
        </div>
        <p className="pm-ownerask__hint">
          Only {requesterFirst}&apos;s runs of {agent} get it, and only what&apos;s ticked. You can
          take it back in {agent}&apos;s settings › Sharing.
        </p>
      </div>
    );
  }

  const replying = mode === "reply";
  const trimmed = text.trim();
  // A plain question to the owner can be declined from its reply form; the decline form goes
  // back to where it came from.
  const plainOwnerQuestion = ask.kind === "owner" && !asksAccess;
  const back: Mode | null = asksAccess ? "main" : !replying && plainOwnerQuestion ? "reply" : null;
  const submit = () =>
    replying
      ? void decide("reply", { action: "reply", text: trimmed }, `Sent to ${agent}`)
      : void decide(
          "decline",
          trimmed ? { action: "decline", text: trimmed } : { action: "decline" },
          "Declined",
        );
  return (
    <form
      className="pm-ownerask__form"
      onSubmit={(e) => {
        e.preventDefault();
        if (!replying || trimmed) submit();
      }}
    >
      <Field
        label={
          replying
            ? `Your answer goes to ${agent}, which carries on for ${requesterFirst}`
            : "Why not? (optional)"
        }
      >
        <TextArea
          rows={replying ? 4 : 2}
          maxLength={replying ? REPLY_MAX : DECLINE_MAX}
          value={text}
          onChange={(e) => setText(e.target.value)}
        />
      </Field>
      <div className="pm-ownerask__actions">
        {back && (
          <Button variant="ghost" size="sm" disabled={!!busy} onClick={() => open(back)}>
            Back
          </Button>
        )}
        {replying && plainOwnerQuestion && (
          <Button variant="secondary" size="sm" disabled={!!busy} onClick={() => open("decline")}>
            Decline
          </Button>
        )}
        <Button
          type="submit"
          variant={replying ? "agent" : "danger"}
          size="sm"
          disabled={!!busy || (replying && !trimmed)}
        >
          {replying ? "Send answer" : "Decline"}
        </Button>
      </div>
    </form>
  );
}
