// The New project dialog: a name, what it's for, who's in it, and its task key.
import { useMemo, useState } from "react";
import { errorText } from "../../lib/api/errors";
import { nameList } from "../../lib/dates";
import { useWorkspace } from "../../lib/live";
import { platformOf } from "../../desktop";
import { useGithubClient } from "../../integrations/github/client";
import {
  Button,
  Choices,
  Field,
  Icon,
  Modal,
  SearchSelect,
  TextArea,
  TextInput,
  avatarColor,
  useToast,
} from "../../ui";
import { useAppRepositories, useFeatures } from "./data";
import {
  EMPTY_NAME_KEY,
  KEY_RULE_TEXT,
  STATUS_KINDS,
  creationErrorPlace,
  isValidKey,
  normaliseKey,
  repositoryOptionValue,
  suggestKey,
} from "./logic";
import type { AppRepository, ProjectAnswer, Visibility } from "./types";
import { isolated } from "../../lib/bidi";

export const VISIBILITIES = [
  { id: "private", label: "Members only", detail: "Only the people in it know it exists." },
  {
    id: "listed",
    label: "Listed",
    detail: "Everyone sees its name and what it's for. Only members see inside.",
  },
];

export interface NewProjectDialogProps {
  onClose: () => void;
  /** The project made; the caller shows it. */
  onCreated: (project: ProjectAnswer) => void;
}

function Chips({
  items,
  onRemove,
}: {
  items: { id: string; label: string }[];
  onRemove: (id: string) => void;
}) {
  return (
    <ul className="pm-project__chips">
      {items.map((item) => (
        <li key={item.id} className="pm-project__chip">
          {item.label}
          <button
            type="button"
            aria-label={`Leave ${item.label} out`}
            title={`Leave ${item.label} out`}
            onClick={() => onRemove(item.id)}
          >
            <Icon name="x" size={12} />
          </button>
        </li>
      ))}
    </ul>
  );
}

export function NewProjectDialog({ onClose, onCreated }: NewProjectDialogProps) {
  const ws = useWorkspace();
  const has = useFeatures();
  const github = useGithubClient();
  const toast = useToast();
  const app = useAppRepositories(has("github-repositories"));
  const [name, setName] = useState("");
  const [description, setDescription] = useState("");
  const [visibility, setVisibility] = useState<Visibility>("private");
  const [key, setKey] = useState("");
  const [people, setPeople] = useState<string[]>([]);
  const [agents, setAgents] = useState<string[]>([]);
  const [repos, setRepos] = useState<AppRepository[]>([]);
  const [busy, setBusy] = useState(false);
  const [nameError, setNameError] = useState<string | null>(null);
  const [keyError, setKeyError] = useState<string | null>(null);

  const refs = has("task-refs");
  const suggestion = name.trim() ? suggestKey(name) : EMPTY_NAME_KEY;
  const shownKey = key || suggestion;
  const keyInvalid = key !== "" && !isValidKey(key);
  const canCreate = name.trim() !== "" && !busy && !keyInvalid;
  const me = ws.me?.id;
  const manageable = ws.agents.filter((a) => !a.hidden && ws.canManageAgent(a.id));
  const appRepos = app.record?.repositories ?? [];
  const mac = useMemo(() => platformOf(navigator.userAgent) === "macos", []);

  const create = async () => {
    if (!canCreate) return;
    setBusy(true);
    setNameError(null);
    setKeyError(null);
    const trimmed = name.trim();
    let project: ProjectAnswer;
    try {
      project = await ws.api.createProject<ProjectAnswer>({
        name: trimmed,
        description: description.trim(),
        visibility,
        ...(refs && key ? { key } : {}),
      });
    } catch (error) {
      const place = creationErrorPlace(error, refs && key !== "");
      if (place === "key") setKeyError(errorText(error));
      else if (place === "name") setNameError(errorText(error));
      else toast(errorText(error), { tone: "danger" });
      setBusy(false);
      return;
    }
    // One at a time, so a failure names exactly what is missing and the rest still happen.
    const failed: string[] = [];
    for (const id of people) {
      await ws.api
        .setProjectMember(project.id, id, { role: "member" })
        .catch(() => failed.push(ws.displayName(id)));
    }
    for (const id of agents) {
      await ws.api.addProjectAgent(project.id, id).catch(() => failed.push(ws.displayName(id)));
    }
    for (const r of repos) {
      await github
        .pickRepository(project.id, { installationId: r.installationId, fullName: r.fullName })
        .catch(() => failed.push(r.fullName));
    }
    if (failed.length)
      toast(
        isolated`${project.name} is made, but ${nameList(failed)} couldn't be added. Add them from its Overview.`,
        { tone: "danger" },
      );
    onCreated(project);
  };

  const tile = name.trim() ? (
    <span
      className="pm-project__tile"
      aria-hidden="true"
      style={{ background: `var(--avatar-${avatarColor(null, name.trim())})` }}
    >
      {name.trim()[0]!.toUpperCase()}
    </span>
  ) : (
    <span className="pm-project__tile" aria-hidden="true">
      <Icon name="kanban" size={18} />
    </span>
  );

  return (
    <Modal
      onClose={onClose}
      width={580}
      header="New project"
      closeOnScrim={false}
      footer={
        <div className="pm-project__add pm-project__footer">
          <span className="pm-project__muted">
            <kbd>{mac ? "⌘" : "Ctrl"}</kbd> <kbd>↵</kbd> makes it
          </span>
          <Button variant="ghost" onClick={onClose}>
            Cancel
          </Button>
          <Button disabled={!canCreate} onClick={() => void create()}>
            {busy ? "Making it…" : "Create project"}
          </Button>
        </div>
      }
    >
      <form
        className="pm-project__form"
        onSubmit={(e) => e.preventDefault()}
        onKeyDown={(e) => {
          if (e.key === "Enter" && (e.ctrlKey || e.metaKey)) {
            e.preventDefault();
            void create();
          }
        }}
      >
        <div className="pm-project__add">
          {tile}
          <Field label="Name the project" error={nameError}>
            <TextInput
              autoFocus
              maxLength={80}
              value={name}
              invalid={!!nameError}
              onChange={(e) => {
                setName(e.target.value);
                setNameError(null);
              }}
            />
          </Field>
        </div>
        <Field label="What is it for? One line is plenty.">
          <TextArea
            rows={1}
            maxLength={2000}
            value={description}
            onChange={(e) => setDescription(e.target.value)}
          />
        </Field>
        <Field
          label="Who's in it"
          hint="Its members see its tasks and its knowledge. You can add and remove people later."
        >
          <ul className="pm-project__chips">
            <li className="pm-project__chip">
              {ws.displayName(me)} <span className="pm-project__muted">maintainer</span>
            </li>
          </ul>
          <Chips
            items={people.map((id) => ({ id, label: ws.displayName(id) }))}
            onRemove={(id) => setPeople(people.filter((p) => p !== id))}
          />
          <SearchSelect
            aria-label="Add people"
            placeholder="Search people"
            emptyLabel="Add people"
            options={ws.people
              .filter((p) => p.id !== me && !people.includes(p.id) && !p.removedAt)
              .map((p) => ({ value: p.id, label: ws.displayName(p.id) }))}
            value=""
            onChange={(e) => e.target.value && setPeople([...people, e.target.value])}
          />
        </Field>
        {manageable.length > 0 && (
          <Field
            label={
              <>
                Agents <span className="pm-project__muted">optional</span>
              </>
            }
            hint="An agent in the project works with its knowledge and repositories when a member asks it."
          >
            <Chips
              items={agents.map((id) => ({ id, label: ws.displayName(id) }))}
              onRemove={(id) => setAgents(agents.filter((a) => a !== id))}
            />
            <SearchSelect
              aria-label="Add an agent"
              placeholder="Search agents"
              emptyLabel="Add an agent"
              options={manageable
                .filter((a) => !agents.includes(a.id))
                .map((a) => ({ value: a.id, label: ws.displayName(a.id), hint: a.title }))}
              value=""
              onChange={(e) => e.target.value && setAgents([...agents, e.target.value])}
            />
          </Field>
        )}
        {appRepos.length > 0 && (
          <Field
            label={
              <>
                Repositories <span className="pm-project__muted">optional</span>
              </>
            }
            hint="From those the workspace's GitHub App reaches. Branches and pull requests naming its tasks link to them."
          >
            <Chips
              items={repos.map((r) => ({ id: repositoryOptionValue(r), label: r.fullName }))}
              onRemove={(id) => setRepos(repos.filter((r) => repositoryOptionValue(r) !== id))}
            />
            <SearchSelect
              aria-label="Add a repository"
              placeholder="Search repositories"
              emptyLabel="Add a repository"
              options={appRepos
                .filter((r) => !repos.includes(r))
                .map((r) => ({ value: repositoryOptionValue(r), label: r.fullName }))}
              value=""
              onChange={(e) => {
                const chosen = appRepos.find((r) => repositoryOptionValue(r) === e.target.value);
                if (chosen) setRepos([...repos, chosen]);
              }}
            />
          </Field>
        )}
        <Choices
          legend="Who can find it"
          name="visibility"
          options={VISIBILITIES}
          value={visibility}
          onChange={(id) => setVisibility(id as Visibility)}
        />
        {refs && (
          <Field
            label={
              <>
                Its tasks are named{" "}
                <span className="pm-project__muted">in branches and pull requests</span>
              </>
            }
            error={keyError ?? (keyInvalid ? KEY_RULE_TEXT : null)}
          >
            <TextInput
              mono
              maxLength={5}
              placeholder={suggestion}
              value={key}
              invalid={keyInvalid || !!keyError}
              onChange={(e) => {
                setKey(normaliseKey(e.target.value));
                setKeyError(null);
              }}
            />
            <p className="pm-project__hint">{`${shownKey}-1, ${shownKey}-2, ${shownKey}-3…`}</p>
          </Field>
        )}
        <div>
          <p className="pm-project__heading">It starts with</p>
          <ul className="pm-project__chips">
            {STATUS_KINDS.map((k) => (
              <li key={k.kind} className="pm-project__chip">
                {k.label}
              </li>
            ))}
          </ul>
          <p className="pm-project__hint">Add your own columns on its board.</p>
        </div>
      </form>
    </Modal>
  );
}
