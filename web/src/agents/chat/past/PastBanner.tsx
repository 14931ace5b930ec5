// The bar over a past conversation: where it came from, and the way back, out or on.
import type { Conversation, Member } from "../../../lib/api/types";
import { Banner, Button, ConfirmButton } from "../../../ui";
import { useAction } from "../../useAction";
import { useChatClient } from "../client";
import { agentNameOf, bannerDetail, bannerTitle, continuedToast, removedToast } from "./phrases";
import type { PastView } from "./usePastView";
import "./past.css";

export interface PastBannerProps {
  chat: Conversation;
  agent: Member | undefined;
  view: PastView;
  /** The viewer can use the agent: "Continue this conversation" is offered. */
  canUse: boolean;
}

export function PastBanner({ chat, agent, view, canUse }: PastBannerProps) {
  const client = useChatClient();
  const { busy, run } = useAction();
  const c = view.conversation;
  if (!c) return null;
  const agentName = agentNameOf(agent);
  const detail = bannerDetail(c, agentName);
  const importId = c.imported?.id;

  const remove = async () => {
    if (!importId) return;
    const done = await run(
      "remove",
      () => client.removeImport(chat.id, importId).then(() => true),
      () => removedToast(c),
    );
    if (done) view.close();
  };
  const carryOn = async () => {
    const done = await run(
      "continue",
      () => client.continueConversation(chat.id, c.id).then(() => true),
      () => continuedToast(c, agentName),
    );
    if (done) view.close();
  };

  return (
    <Banner
      tone="info"
      icon={c.imported ? "download" : "history"}
      className="pm-past-banner"
      action={
        <span className="pm-past-banner__actions">
          <Button variant="secondary" size="sm" icon="arrow-left" onClick={view.close}>
            Back to current
          </Button>
          {importId && (
            <ConfirmButton
              confirmLabel="Take it out of this chat"
              disabled={busy !== null}
              onConfirm={() => void remove()}
            >
              Remove
            </ConfirmButton>
          )}
          {canUse && (
            <Button
              size="sm"
              icon="message-square-reply"
              disabled={busy !== null}
              onClick={() => void carryOn()}
            >
              Continue this conversation
            </Button>
          )}
        </span>
      }
    >
      <span className="pm-past-banner__title">{bannerTitle(c, new Date())}</span>
      {detail && <span className="pm-past-banner__detail">{detail}</span>}
    </Banner>
  );
}
