// Reporting (owner): on or off, the always-on fallback, the folders it reads, and its last look.
import { useEffect, useId, useRef, useState, type ReactNode } from "react";
import { errorText } from "../../../../lib/api/errors";
import { useWorkspace } from "../../../../lib/live";
import { Banner, Button, Field, Select, useToast } from "../../../../ui";
import { agentRecord } from "../../../admin/types";
import { SaveBar } from "../../../draft";
import { unsavedText } from "../../../draft";
import { useAction } from "../../../useAction";
import { LOOK_INTERVALS } from "../askers";
import type { Project, ReportersClient, StatusReporter } from "../client";
import { FolderEditor } from "../FolderEditor";
import { checkFolders, projectRows, type FolderRow } from "../folders";
import { JobSwitches } from "../../page/JobSwitches";
import { folderChanges, notesActionProjects, notesActionToast, type NotesAction } from "./edits";
import { LookRowView, notesBusyKey } from "./LastLook";
import { REFETCH_AFTER_MS } from "./useReporterRecord";
import "../../../admin/admin.css";
import { isolated } from "../../../../lib/bidi";

export interface ReportingSectionProps {
  agentId: string;
  record: StatusReporter;
  client: ReportersClient;
  replace(record: StatusReporter): void;
  refetchSoon(): void;
  /** On or off changed: whoever lists reporters should know. */
  onEnabledChanged(): void;
}

const savedKeyOf = (r: StatusReporter) =>
  JSON.stringify([r.projects.map((p) => [p.name, p.path, p.notes, p.exclude]), r.refreshMinutes]);

export function ReportingSection({
  agentId,
  record,
  client,
  replace,
  refetchSoon,
  onEnabledChanged,
}: ReportingSectionProps) {
  const ws = useWorkspace();
  const toast = useToast();
  const agent = ws.member(agentId);
  const name = agent?.displayName ?? "It";
  const gateway = ws.agentGateway(agentId);
  const hasComputer = !!agent && !!agentRecord(agent).gatewayId;
  const online = ws.agentOnline(agentId);
  const computer = gateway?.name ?? "its computer";
  const Computer = gateway?.name ?? "Its computer";

  // Notes actions have their own saving flag.
  const notes = useAction();

  // The folders form follows the saved folders and interval whenever they change.
  const savedKey = savedKeyOf(record);
  const [form, setForm] = useState(() => ({
    key: savedKey,
    rows: projectRows(record.projects),
    minutes: record.refreshMinutes,
  }));
  let shown = form;
  if (form.key !== savedKey) {
    shown = { key: savedKey, rows: projectRows(record.projects), minutes: record.refreshMinutes };
    setForm(shown);
  }
  const [note, setNote] = useState<string | null>(null);
  const [saving, setSaving] = useState(false);
  const checked = checkFolders(shown.rows);
  const changes = folderChanges(record, {
    projects: checked.projects,
    refreshMinutes: shown.minutes,
  });

  const [looking, setLooking] = useState(false);
  const lookTimer = useRef<ReturnType<typeof setTimeout> | null>(null);
  // An answer landing after the section closed starts no timer of its own.
  const open = useRef(true);
  useEffect(() => {
    open.current = true;
    return () => {
      open.current = false;
      if (lookTimer.current !== null) clearTimeout(lookTimer.current);
      lookTimer.current = null;
    };
  }, []);

  const save = async () => {
    if (checked.problem) {
      setNote(checked.problem);
      return;
    }
    setNote(null);
    setSaving(true);
    try {
      replace(
        await client.update(agentId, {
          projects: checked.projects,
          refreshMinutes: shown.minutes,
        }),
      );
      toast("Saved");
    } catch (e) {
      setNote(errorText(e));
    } finally {
      setSaving(false);
    }
  };
  const discard = () => {
    setNote(null);
    setForm({ key: savedKey, rows: projectRows(record.projects), minutes: record.refreshMinutes });
  };

  const lookNow = async () => {
    setLooking(true);
    let asked: boolean;
    try {
      asked = await client.refresh(agentId);
    } catch (e) {
      setLooking(false);
      toast(errorText(e), { tone: "danger" });
      return;
    }
    if (asked) refetchSoon();
    else {
      toast(
        record.gatewayReady
          ? `${Computer} is offline`
          : "Its computer's gateway is too old to look",
        { tone: "danger" },
      );
    }
    if (!open.current) return;
    if (lookTimer.current !== null) clearTimeout(lookTimer.current);
    lookTimer.current = setTimeout(() => {
      lookTimer.current = null;
      setLooking(false);
    }, REFETCH_AFTER_MS);
  };

  const notesAction = async (project: Project, file: string, action: NotesAction) => {
    const next = await notes.run(
      notesBusyKey(action, project.id, file),
      () =>
        client.update(agentId, {
          projects: notesActionProjects(record.projects, project.id, file, action),
        }),
      notesActionToast(action, file),
    );
    if (!next) return;
    replace(next);
    refetchSoon();
  };

  const setRows = (rows: FolderRow[]) => setForm((now) => ({ ...now, rows }));

  return (
    <div className="pm-reporter-page__section">
      <header className="pm-admin-head">
        <h3 className="pm-admin-title">Reporting</h3>
        <p className="pm-admin-lead">What {name} tells people about, and what it last saw.</p>
      </header>

      {hasComputer && !record.gatewayReady && (
        <Banner tone="warning">
          {Computer}'s gateway is too old to run status reporters. Update it: until then it can't
          answer.
        </Banner>
      )}

      <JobSwitches
        agentId={agentId}
        record={record}
        update={client.update}
        replace={replace}
        onEnabledChanged={onEnabledChanged}
        className="pm-reporter-page__switches"
        label="Answer questions"
        onDetail="On: the people you chose can ask it."
        offDetail="Off: it tells everyone it's switched off, and stops anything it's doing."
        onToast={isolated`${name} is on`}
        offToast={isolated`${name} is off: it answers nobody until you turn it on`}
        alwaysOnLabel="Answer from my always-on computer"
        alwaysOnText={`While ${computer} is off, it writes its answer there from its last look, instead of only listing it.`}
      />

      {note && <Banner tone="danger">{note}</Banner>}

      <Group
        title="Folders"
        sub={`On ${computer}. It reads nothing else, and never files that may hold credentials.`}
      >
        <FolderEditor rows={shown.rows} onChange={setRows} computer={gateway} />
      </Group>

      <Group
        title="Last look"
        sub="What it answers from while your computer is offline: summaries only."
        action={
          <Button
            size="sm"
            variant="secondary"
            icon="refresh-cw"
            disabled={looking || !online}
            aria-busy={looking || undefined}
            onClick={() => void lookNow()}
          >
            {looking ? "Looking…" : "Look now"}
          </Button>
        }
      >
        <Field label="How often it looks" className="pm-reporter-page__interval">
          <Select
            aria-label="How often it looks"
            options={LOOK_INTERVALS.map((i) => ({ value: String(i.minutes), label: i.label }))}
            value={String(shown.minutes)}
            onChange={(e) => {
              const minutes = Number(e.target.value);
              setForm((now) => ({ ...now, minutes }));
            }}
          />
        </Field>
        {record.projects.length > 0 && (
          <ul className="pm-admin-list">
            {record.projects.map((p) => (
              <LookRowView
                key={p.id || p.path}
                project={p}
                entry={record.snapshots.find((s) => s.projectId === p.id)}
                busy={notes.busy}
                onNotes={(project, file, action) => void notesAction(project, file, action)}
              />
            ))}
          </ul>
        )}
      </Group>

      {changes > 0 && (
        <SaveBar
          text={unsavedText(changes)}
          saveLabel="Save folders"
          saving={saving}
          onDiscard={discard}
          onSave={() => void save()}
        />
      )}
    </div>
  );
}

interface GroupProps {
  title: string;
  sub: string;
  /** Drawn beside the title. */
  action?: ReactNode;
  children: ReactNode;
}

function Group({ title, sub, action, children }: GroupProps) {
  const id = useId();
  return (
    <section className="pm-reporter-page__group" aria-labelledby={id}>
      <div className="pm-reporter-page__grouphead">
        <div className="pm-reporter-page__grouptext">
          <h4 className="pm-reporter-page__grouptitle" id={id}>
            {title}
          </h4>
          <p className="pm-reporter-page__sub">{sub}</p>
        </div>
        {action}
      </div>
      {children}
    </section>
  );
}
