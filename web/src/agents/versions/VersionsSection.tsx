// The Versions section: where a copy came from, publishing, evaluation, examples, letting others
// copy it, and the history of its versions.
import { useState } from "react";
import { hasFeature } from "../../lib/api/features";
import type { Member } from "../../lib/api/types";
import { stampWithTime } from "../../lib/dates";
import { firstName, useWorkspace } from "../../lib/live";
import { Badge, Button, Toggle, Isolate } from "../../ui";
import { agentRecord, type AgentRecord } from "../admin/types";
import {
  useConfigsClient,
  type ConfigVersion,
  type CopyAnswer,
  type MissingItem,
} from "../clients/configs";
import type { AgentSectionViewProps } from "../settings/sections";
import { useAction } from "../useAction";
import { EvaluationPart } from "./EvaluationPart";
import { useEvaluation } from "./evaluationStore";
import { ExamplesPart } from "./ExamplesPart";
import { HistoryPart } from "./HistoryPart";
import { sourceLine } from "./history";
import { PublishPart } from "./PublishPart";
import { useVersions } from "./useVersions";
import "../admin/admin.css";
import "./versions.css";
import { isolated } from "../../lib/bidi";

export function VersionsSection({ agentId }: AgentSectionViewProps) {
  const ws = useWorkspace();
  const agent = ws.member(agentId);
  // Another agent starts with nothing typed and nothing left to set up.
  return agent ? <Versions key={agentId} agent={agent} /> : null;
}

function Versions({ agent }: { agent: Member }) {
  const ws = useWorkspace();
  const client = useConfigsClient();
  const { busy, run } = useAction();
  const [missing, setMissing] = useState<MissingItem[]>([]);
  const agentId = agent.id;
  const record = agentRecord(agent);
  const name = agent.displayName;
  const manages = ws.canManageAgent(agentId);
  const owner = ws.decidesAsOwner(agentId);
  const from = record.copiedFrom;

  // Fetched again whenever its own version or the copied one moves.
  const key = [record.configVersion, from?.versionId, from?.version, from?.latestVersion].join("|");
  const own = useVersions(client, agentId, key);
  const source = useVersions(client, from?.agentId ?? null, key);
  const evals = hasFeature(ws, "agent-evals");
  // Without the feature there is no evaluation to read, nor a gate in the way.
  const { evaluation, store } = useEvaluation(client, agentId, manages && evals);

  const apply = async (v: ConfigVersion, done: string) => {
    const answer = await run<CopyAnswer>(`apply:${v.id}`, () => client.apply(agentId, v.id), done);
    if (!answer) return;
    if (answer.agent) ws.upsertMember(answer.agent);
    setMissing(answer.missing);
    own.reload();
    source.reload();
  };
  const saveMember = async (action: string, send: () => Promise<Member>) => {
    const member = await run(action, send);
    if (member) ws.upsertMember(member);
    return member;
  };

  return (
    <div className="pm-versions">
      <header className="pm-admin-head">
        <h3 className="pm-admin-title">Versions</h3>
        <p className="pm-admin-lead">
          What <Isolate>{name}</Isolate> is, kept as versions others can copy: its instructions,
          examples, abilities, tools, skills and model. Never its computer, folder, memories,
          sharing, or its MCP servers' keys.
        </p>
      </header>

      {from && (
        <CopiedFromPart
          record={record}
          sourceName={(from.agentId && ws.member(from.agentId)?.displayName) || null}
          versions={source.failed ? null : (source.answer?.versions ?? [])}
          owner={owner}
          busy={busy}
          onUse={(v) => void apply(v, isolated`${name} now uses version ${v.version}`)}
        />
      )}

      {missing.length > 0 && (
        <section className="pm-versions__missing" aria-label="Still to set up">
          <p className="pm-versions__missing-title">Still to set up:</p>
          <ul>
            {missing.map((m, i) => (
              <li key={`${m.kind}:${m.name}:${i}`}>{m.detail || m.name}</li>
            ))}
          </ul>
        </section>
      )}

      {manages && (
        <PublishPart
          agent={agent}
          versions={own.answer}
          evaluation={evaluation}
          owner={owner}
          onPublished={own.reload}
        />
      )}

      {manages && evals && (
        <EvaluationPart
          agentId={agentId}
          name={name}
          computer={
            (record.gatewayId && ws.state.gateways.get(record.gatewayId)?.name) || "its computer"
          }
          login={
            ws.me && record.ownerMemberId === ws.me.id
              ? "your"
              : `${firstName(ws.displayName(record.ownerMemberId))}'s`
          }
          evaluation={evaluation}
          store={store}
        />
      )}

      {owner && evals && (
        <Toggle
          label="Publish only after it passes"
          detail="A new version needs a passing evaluation of exactly its settings. You can still publish past it, with a reason the version keeps."
          checked={evaluation ? evaluation.gate : record.evalGate}
          disabled={busy === "gate"}
          onChange={async (on) => {
            if (await saveMember("gate", () => client.gate(agentId, on))) store.reload();
          }}
        />
      )}

      {manages && (
        <ExamplesPart
          examples={record.examples}
          busy={busy === "examples"}
          onSave={(examples) => saveMember("examples", () => client.examples(agentId, examples))}
        />
      )}

      {owner && (
        <Toggle
          label="Let others copy it"
          detail="Anyone who can see it in the agent directory can make their own agent from a published version: on their computer, with their login. Nothing of yours comes with it but the configuration."
          checked={record.configShared}
          disabled={busy === "share"}
          onChange={(shared) => void saveMember("share", () => client.share(agentId, shared))}
        />
      )}

      <HistoryPart
        versions={own.answer}
        owner={owner}
        busy={busy}
        publisher={(id) => (id && ws.member(id)?.displayName) || null}
        onGoBack={(v) => void apply(v, isolated`${name} is back to version ${v.version}`)}
      />
    </div>
  );
}

interface CopiedFromProps {
  record: AgentRecord;
  sourceName: string | null;
  /** Null when the source's versions can't be read. */
  versions: ConfigVersion[] | null;
  owner: boolean;
  busy: string | null;
  onUse(v: ConfigVersion): void;
}

function CopiedFromPart({ record, sourceName, versions, owner, busy, onUse }: CopiedFromProps) {
  const from = record.copiedFrom!;
  const inUse = (v: ConfigVersion) =>
    from.versionId ? v.id === from.versionId : v.version === from.version;
  return (
    <section className="pm-versions__part" aria-labelledby="pm-versions-copied">
      <h4 className="pm-versions__title" id="pm-versions-copied">
        Copied from
      </h4>
      <p className="pm-admin-lead">
        {sourceName ?? "the agent it came from"}
        {from.version !== null && `, version ${from.version}`}. It runs on your computer, with your
        login: only the configuration came with it.
      </p>
      {versions === null ? (
        <p className="pm-admin-note">
          Its versions aren't shared with you any more. Your copy keeps working as it is.
        </p>
      ) : (
        versions.length > 0 && (
          <ul className="pm-admin-list" aria-label="Its versions">
            {versions.map((v, i) => (
              <li key={v.id} className="pm-versions__row">
                <div className="pm-versions__text">
                  <span className="pm-versions__name">
                    Version {v.version}
                    {inUse(v) && <Badge tone="ok">in use</Badge>}
                    {i === 0 && <Badge tone="neutral">newest</Badge>}
                  </span>
                  <span className="pm-versions__line">
                    {sourceLine(v, stampWithTime(v.publishedAt))}
                  </span>
                </div>
                {owner && !inUse(v) && (
                  <Button
                    variant="secondary"
                    size="sm"
                    disabled={busy !== null}
                    onClick={() => onUse(v)}
                  >
                    Use this version
                  </Button>
                )}
              </li>
            ))}
          </ul>
        )
      )}
    </section>
  );
}
