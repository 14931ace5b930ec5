// The agents' cards in message rows and Activity's list come in a chunk of their own
// (`cards.ts`). Until it arrives each holds its place with a box of the card's shape in the
// state the row knows of, so the row has its final height before the card is drawn.
import { lazyView } from "../app/lazyView";
import { useLiveWorkspace, useWorkspace, type Run } from "../lib/live";
import { Button } from "../ui";
import type { MessageRecord } from "../messages/types";
import { RequestFallback } from "./requests/capability/RequestCard";
import type { CardEvent } from "./requests/events";
import { canCancelFollowup, followupDetail, followupOf } from "./requests/followup/phrases";
import { LIVE_STATES, displayState, inPhaseDisplay, runFields } from "./runs/fields";
import "./runs/runs.css";
import "./requests/followup/followup.css";
import "./lazy.css";

const cards = () => import("./cards");

/** A blank line of the row's text, the height of a card's one-line form. */
function Line({ className }: { className?: string }) {
  return (
    <p className={`pm-agentcard-wait${className ? ` ${className}` : ""}`} aria-busy="true">
      {"\u00a0"}
    </p>
  );
}

// Bar cards whose row holds a small button beside the text (Approve, Try again).
const BUTTON_BARS: ReadonlySet<string> = new Set(["approval", "failed", "cancelled", "declined"]);

/** A run card's frame: the head of a live card (and its phase line), or a bar. */
function RunCardBox({ run }: { run: Run }) {
  const state = displayState(run);
  if (state === "succeeded") return null;
  if (LIVE_STATES.has(state)) {
    return (
      <div className="pm-run" data-state={state} aria-busy="true">
        <div className="pm-run__head" />
        {state === "running" && inPhaseDisplay(runFields(run)) && (
          <div className="pm-run__phase">{"\u00a0"}</div>
        )}
      </div>
    );
  }
  return (
    <div className="pm-run pm-run--bar" data-state={state} aria-busy="true">
      <div className="pm-run__bar-row" data-buttons={BUTTON_BARS.has(state) || undefined}>
        <p className="pm-run__bar-text">{"\u00a0"}</p>
      </div>
    </div>
  );
}

export const RunCard = lazyView<{ run: Run; unfolded?: boolean }>(
  () => cards().then((m) => m.RunCard),
  RunCardBox,
);

export const DoneReceipt = lazyView<{ run: Run }>(
  () => cards().then((m) => m.DoneReceipt),
  () => (
    <div className="pm-receipt" aria-busy="true">
      <div className="pm-receipt__line">{"\u00a0"}</div>
    </div>
  ),
);

interface SystemCardProps {
  message: MessageRecord;
  event: CardEvent;
}

/**
 * A system card's place: the request's text where the card itself shows it until its record
 * loads (capability and public link requests), a check-back's line and its note, and a line
 * for the others in their one-line form.
 */
function SystemCardBox({ message, event }: SystemCardProps) {
  if (event === "capability_request" || event === "public_link_request") {
    return <RequestFallback body={message.body} />;
  }
  if (event === "followup") return <FollowupBox message={message} />;
  return <Line />;
}

/** A check-back's line, as tall as its Cancel where the viewer has one, and its note. */
function FollowupBox({ message }: { message: MessageRecord }) {
  const viewerId = useLiveWorkspace().viewer.memberId;
  const { canManageAgent } = useWorkspace();
  const f = followupOf(message.system?.followup);
  const detail = followupDetail(f);
  const cancellable = canCancelFollowup(f, viewerId, !!f.agentId && canManageAgent(f.agentId));
  return (
    <div className="pm-followup" aria-busy="true">
      <p className="pm-followup__line">
        {"\u00a0"}
        {cancellable && (
          <Button
            variant="link"
            size="sm"
            tabIndex={-1}
            aria-hidden="true"
            className="pm-agentcard-ghost"
          >
            Cancel
          </Button>
        )}
      </p>
      {detail && <p className="pm-followup__detail">{detail}</p>}
    </div>
  );
}

export const SystemCard = lazyView<SystemCardProps>(
  () => cards().then((m) => m.SystemCard),
  SystemCardBox,
);

// Activity's rows: the page is itself fetched later, and the cards with it in idle time.
export const PermissionCard = lazyView(() => cards().then((m) => m.PermissionCard));
export const RecoveryCard = lazyView(() => cards().then((m) => m.RecoveryCard));
export const HeldCard = lazyView(() => cards().then((m) => m.HeldCard));
export const OwnerAskCard = lazyView(() => cards().then((m) => m.OwnerAskCard));

/** Fetches the cards' chunk for every card above, so each draws at once when first shown. */
export const preloadCards = () =>
  Promise.all(
    [RunCard, DoneReceipt, SystemCard, PermissionCard, RecoveryCard, HeldCard, OwnerAskCard].map(
      (view) => view.preload(),
    ),
  );
