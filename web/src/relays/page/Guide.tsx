// "How relays work": the three steps of a conversation with a relay and samples of each.
import { useState } from "react";
import { Icon, Tabs, TerminalBlock } from "../../ui";
import { answerSample, serverOrPlaceholder, signatureSample, webhookBodySample } from "../logic";

const STEPS = [
  ["Someone talks to it", "They message it, @mention it in a room, or reply in its thread."],
  [
    "Your webhook hears it",
    "The server POSTs the message to its one webhook URL, signed, saying which room and thread it came from.",
  ],
  [
    "Your code answers",
    "Post back with the relay API and its token, in the room, thread or direct message it came from.",
  ],
] as const;

const TABS = [
  { id: "body", label: "What your webhook gets" },
  { id: "answer", label: "Answer it" },
  { id: "signature", label: "Check the signature" },
] as const;

type Tab = (typeof TABS)[number]["id"];

const FOOT =
  "A relay never thinks for itself, and its own messages never start an agent or reach another relay, so nothing sets itself off forever. For an agent to do the work, have your code call an automation's webhook, in the room's details.";

export interface GuideProps {
  open: boolean;
  onToggle: (open: boolean) => void;
  server: string;
}

export function Guide({ open, onToggle, server }: GuideProps) {
  const [tab, setTab] = useState<Tab>("body");
  return (
    <section className="pm-relays-guide" data-open={open || undefined}>
      <button
        type="button"
        className="pm-relays-guide__head"
        aria-expanded={open}
        onClick={() => onToggle(!open)}
      >
        <Icon name="book-open" size={18} />
        <span className="pm-relays-guide__titles">
          <span className="pm-relays-guide__title">How relays work</span>
          <span className="pm-relays-guide__sub">
            One webhook to hear messages, a token to answer: build your own automations.
          </span>
        </span>
        <Icon name="chevron-down" size={16} className="pm-relays-guide__chevron" />
      </button>
      {open && (
        <div className="pm-relays-guide__body">
          <ol className="pm-relays-guide__steps">
            {STEPS.map(([title, detail], i) => (
              <li key={title}>
                <span className="pm-relays-guide__n" aria-hidden>
                  {i + 1}
                </span>
                <span>
                  <strong>{title}</strong>
                  <span className="pm-relays-guide__detail">{detail}</span>
                </span>
              </li>
            ))}
          </ol>
          <Tabs aria-label="Samples" tabs={TABS} value={tab} onChange={(id) => setTab(id as Tab)} />
          <div role="tabpanel" aria-label={TABS.find((t) => t.id === tab)!.label}>
            {tab === "body" && (
              <>
                <p className="pm-relays__muted">
                  A POST with JSON: <code>type</code> is the event, then where it happened and the
                  message.
                </p>
                <TerminalBlock file label="JSON" lines={webhookBodySample()} />
              </>
            )}
            {tab === "answer" && (
              <>
                <p className="pm-relays__muted">
                  Post into the room and thread it came from, with the relay&apos;s token as bearer.
                </p>
                <TerminalBlock
                  file
                  label="Shell"
                  lines={answerSample(serverOrPlaceholder(server))}
                />
              </>
            )}
            {tab === "signature" && (
              <>
                <p className="pm-relays__muted">
                  <code>x-pellmora-signature</code> must equal <code>v1=</code> and the lower-case
                  hex HMAC-SHA256, keyed with the signing secret, of{" "}
                  <code>x-pellmora-timestamp</code>, a dot, and the raw body. The timestamp must be
                  within 300 seconds of now. Compare in constant time.
                </p>
                <TerminalBlock file label="Node.js" lines={signatureSample()} />
              </>
            )}
          </div>
          <p className="pm-relays-guide__foot">{FOOT}</p>
        </div>
      )}
    </section>
  );
}
