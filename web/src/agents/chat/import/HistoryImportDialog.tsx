// "Import history": the viewer picks Claude Code and Codex sessions on one of their computers,
// reviews what an import keeps, and brings them into their chat with an agent as past
// conversations.
import { useMemo, useState } from "react";
import { errorText } from "../../../lib/api/errors";
import type { Conversation, Member } from "../../../lib/api/types";
import { useWorkspace } from "../../../lib/live";
import { Button, Icon, Modal, Select, useToast } from "../../../ui";
import { useChatClient } from "../client";
import {
  NO_COMPUTER_TEXT,
  computerOptionLabel,
  importButtonLabel,
  importComputers,
  importSummary,
  pickFootText,
  sessionKey,
  togglePick,
  type PickedSession,
  type RuntimeChip,
} from "./logic";
import { PickPane } from "./PickPane";
import { ReviewPane } from "./ReviewPane";
import "./historyImport.css";

export interface HistoryImportDialogProps {
  chat: Conversation;
  agent: Member;
  onClose(): void;
  /** Opens an imported conversation as a past conversation ("Open" on the summary toast). */
  onOpenConversation(conversationId: string): void;
}

const TITLE = "Import history";

function Header() {
  return (
    <div className="pm-himport__head">
      <span>{TITLE}</span>
      <span className="pm-himport__subtitle">
        Claude Code and Codex sessions from your computer, as past conversations
      </span>
    </div>
  );
}

export function HistoryImportDialog(props: HistoryImportDialogProps) {
  const ws = useWorkspace();
  const agentGatewayId = props.agent.agent?.gatewayId ?? null;
  const computers = useMemo(
    () => importComputers(ws.state.gateways.values(), ws.me?.id, agentGatewayId),
    [ws.state.gateways, ws.me?.id, agentGatewayId],
  );
  if (computers.length === 0) {
    return (
      <Modal onClose={props.onClose} header={<Header />} label={TITLE} width={460}>
        <p className="pm-himport__none">{NO_COMPUTER_TEXT}</p>
      </Modal>
    );
  }
  return <ImportFlow {...props} computers={computers} />;
}

type Stage = "pick" | "review" | "importing";

function ImportFlow({
  chat,
  agent,
  onClose,
  onOpenConversation,
  computers,
}: HistoryImportDialogProps & { computers: ReturnType<typeof importComputers> }) {
  const client = useChatClient();
  const toast = useToast();
  const [computerId, setComputerId] = useState(computers[0]!.gateway.id);
  const computer = computers.find((c) => c.gateway.id === computerId) ?? computers[0]!;
  const [picks, setPicks] = useState<PickedSession[]>([]);
  const [stage, setStage] = useState<Stage>("pick");
  const [failure, setFailure] = useState<string | null>(null);
  const [chip, setChip] = useState<RuntimeChip>("all");
  const [query, setQuery] = useState("");
  const agentName = agent.displayName;
  const importing = stage === "importing";

  const chooseComputer = (id: string) => {
    if (id === computer.gateway.id) return;
    setComputerId(id);
    setPicks([]);
  };

  const toggle = (pick: PickedSession) =>
    setPicks((now) => togglePick(now, pick.session, pick.folder).picks);

  const leaveOut = (key: string) => {
    const rest = picks.filter((p) => sessionKey(p.session) !== key);
    setPicks(rest);
    if (rest.length === 0) setStage("pick");
  };

  const runImport = async () => {
    const gatewayId = computer.gateway.id;
    const sessions = picks.map(({ session }) => ({
      runtime: session.runtime,
      sessionId: session.sessionId,
    }));
    setStage("importing");
    setFailure(null);
    try {
      const answer = await client.importSessions(chat.id, gatewayId, sessions);
      const summary = importSummary(answer?.results ?? []);
      onClose();
      const openId = summary.openId;
      toast(summary.text, {
        tone: summary.tone,
        ...(openId ? { action: "Open", onAction: () => onOpenConversation(openId) } : {}),
      });
    } catch (error) {
      setFailure(errorText(error));
      setStage("review");
    }
  };

  const footer =
    stage === "pick" ? (
      <>
        <span className="pm-himport__foot" role="status">
          {pickFootText(picks.length, agentName)}
        </span>
        <Button variant="ghost" onClick={onClose}>
          Cancel
        </Button>
        <Button disabled={picks.length === 0} onClick={() => setStage("review")}>
          Review
        </Button>
      </>
    ) : (
      <>
        <span className="pm-himport__foot" />
        <Button variant="ghost" disabled={importing} onClick={() => setStage("pick")}>
          Back
        </Button>
        <Button disabled={importing || picks.length === 0} onClick={() => void runImport()}>
          {importButtonLabel(picks.length, importing)}
        </Button>
      </>
    );

  return (
    <Modal
      // Nothing closes it while the import is on its way.
      onClose={importing ? () => {} : onClose}
      closeOnScrim={false}
      header={<Header />}
      label={TITLE}
      width={960}
      className="pm-himport"
      footer={footer}
    >
      {/* Kept while reviewing, so Back finds the folder, search and list as they were. */}
      <div className="pm-himport__pick" hidden={stage !== "pick"}>
        {computers.length > 1 ? (
          <div className="pm-himport__computer">
            <Icon name="laptop" size={14} />
            <Select
              aria-label="Computer"
              className="pm-himport__computer-select"
              options={computers.map((c) => ({
                value: c.gateway.id,
                label: computerOptionLabel(c),
              }))}
              value={computer.gateway.id}
              onChange={(e) => chooseComputer(e.target.value)}
            />
          </div>
        ) : (
          <div className="pm-himport__computer">
            <Icon name="laptop" size={14} />
            <span>{computer.gateway.name}</span>
          </div>
        )}
        <PickPane
          // A computer's folders, sessions and active row start afresh.
          key={computer.gateway.id}
          chatId={chat.id}
          computer={computer}
          agentName={agentName}
          workdir={typeof agent.agent?.workdir === "string" ? agent.agent.workdir : null}
          picks={picks}
          onToggle={toggle}
          chip={chip}
          onChip={setChip}
          query={query}
          onQuery={setQuery}
        />
      </div>
      {stage !== "pick" && (
        <ReviewPane
          picks={picks}
          agent={agent}
          computerName={computer.gateway.name}
          agentsComputer={computer.gateway.id === agent.agent?.gatewayId}
          failure={failure}
          importing={importing}
          onLeaveOut={leaveOut}
        />
      )}
    </Modal>
  );
}
