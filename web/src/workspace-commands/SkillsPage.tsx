// Settings › Workspace › Skills: folders with a SKILL.md that agents are given in their Tools
// section. Owners upload a folder or a .zip, read here, and undo a version or remove a skill.
import { useCallback, useEffect, useRef, useState, type ChangeEvent } from "react";
import { useToolsClient, type WorkspaceSkill } from "../agents/clients/tools";
import { reloadCatalogue } from "../commands/workspaceCatalogue";
import { errorText } from "../lib/api";
import { firstName, useWorkspace } from "../lib/live";
import { Button, ConfirmButton, useToast } from "../ui";
import { ExampleFigure, ExampleRow, SectionHead, SettingsGroup } from "../settings";
import type { SettingsPageProps } from "../settings";
import { useCommands } from "../messages/polls/useCommands";
import { plural, skillDetail, uploadToast } from "./wordings";
import { readFolder, readZipFile, type FolderFile } from "./upload";
import { ItemRow } from "./parts";
import "./workspaceCommands.css";
import { isolated } from "../lib/bidi";

const SUB =
  "Folders with a SKILL.md: instructions, scripts and references for a kind of task. Agents use one when a request fits. Choose them for each agent in its Tools section.";
const UPLOAD_HINT =
  "A SKILL.md at its top, with a name and a description in its frontmatter. Up to 5 MB. The same name again makes a new version.";

const EXAMPLES = [
  ["release-notes", "Write release notes from merged pull requests, in our voice", 3],
  ["postgres-migrations", "How we write, check and roll back a migration", 1],
  ["incident-review", "Timeline, impact and follow-ups, from the room's thread", 2],
] as const;

// The folder chooser's attribute isn't in React's input typings.
const FOLDER_PICKER = { webkitdirectory: "" } as Record<string, string>;

export function SkillsPage({ onNavigate }: Partial<SettingsPageProps>) {
  const ws = useWorkspace();
  const owner = ws.me?.role === "owner";
  if (ws.capabilities.files !== true) {
    return (
      <div className="pm-wcmd">
        <SectionHead title="Skills" sub={SUB} />
        <div className="pm-wcmd__gate">
          <p>Skills are kept in the workspace's file storage, which isn't set up yet.</p>
          {owner ? (
            <Button onClick={() => onNavigate?.({ tab: "workspace", workspaceSection: "storage" })}>
              Set up file storage
            </Button>
          ) : (
            <p className="pm-wcmd__muted">A workspace owner can add it.</p>
          )}
        </div>
      </div>
    );
  }
  return <SkillsList owner={owner} />;
}

function SkillsList({ owner }: { owner: boolean }) {
  const ws = useWorkspace();
  const toast = useToast();
  const commands = useCommands();
  const client = useToolsClient();
  const [skills, setSkills] = useState<WorkspaceSkill[] | null>(null);
  const [uploading, setUploading] = useState(false);
  const folderInput = useRef<HTMLInputElement>(null);
  const zipInput = useRef<HTMLInputElement>(null);

  const load = useCallback(async (): Promise<WorkspaceSkill[]> => {
    // A list that can't be read shows as empty: uploads still work.
    const list = await client.skills().catch(() => []);
    setSkills(list);
    return list;
  }, [client]);

  useEffect(() => {
    void load();
  }, [load]);

  const upload = async (read: () => Promise<Parameters<typeof client.uploadSkill>[0]>) => {
    setUploading(true);
    const before = skills ?? [];
    try {
      const answer = await client.uploadSkill(await read());
      await load();
      void reloadCatalogue(commands);
      toast(uploadToast(before, answer));
    } catch (e) {
      toast(errorText(e), { tone: "danger" });
    } finally {
      setUploading(false);
    }
  };

  const picked = (event: ChangeEvent<HTMLInputElement>, zip: boolean) => {
    const files = [...(event.target.files ?? [])] as FolderFile[];
    // The same choice again must reach this handler too.
    event.target.value = "";
    if (!files.length) return;
    void upload(() => (zip ? readZipFile(files[0]!) : readFolder(files)));
  };

  const remove = async (skill: WorkspaceSkill, version: number | null) => {
    try {
      await client.removeSkill(skill.name, version);
      toast(
        version === null
          ? isolated`${skill.name} is removed from the workspace and its agents`
          : isolated`${skill.name} v${version} is removed: agents get the version before it`,
      );
      await load();
      void reloadCatalogue(commands);
    } catch (e) {
      toast(errorText(e), { tone: "danger" });
    }
  };

  return (
    <div className="pm-wcmd">
      <SectionHead title="Skills" sub={SUB} />
      {owner ? (
        <div className="pm-wcmd__upload">
          <div className="pm-wcmd__upload-buttons">
            <Button
              icon="folder-open"
              disabled={uploading}
              onClick={() => folderInput.current?.click()}
            >
              {uploading ? "Uploading…" : "Upload a folder"}
            </Button>
            <Button
              variant="secondary"
              icon="file-archive"
              disabled={uploading}
              onClick={() => zipInput.current?.click()}
            >
              Upload a .zip
            </Button>
          </div>
          <p className="pm-wcmd__muted">{UPLOAD_HINT}</p>
          <input
            ref={folderInput}
            type="file"
            hidden
            multiple
            accept="inode/directory"
            aria-label="Skill folder"
            data-skill-upload="folder"
            {...FOLDER_PICKER}
            onChange={(e) => picked(e, false)}
          />
          <input
            ref={zipInput}
            type="file"
            hidden
            accept=".zip,application/zip"
            aria-label="Skill .zip file"
            data-skill-upload="zip"
            onChange={(e) => picked(e, true)}
          />
        </div>
      ) : (
        <p className="pm-wcmd__muted">Workspace owners add skills.</p>
      )}
      <SettingsGroup title={skills ? plural(skills.length, "skill") : "Skills"}>
        {!skills ? (
          <p className="pm-wcmd__muted">Loading…</p>
        ) : skills.length === 0 ? (
          <ExampleFigure caption="No skills yet. This is what they look like">
            {EXAMPLES.map(([name, detail, version]) => (
              <ExampleRow
                key={name}
                icon="lightbulb"
                title={name}
                detail={detail}
                trailing={`v${version}`}
              />
            ))}
          </ExampleFigure>
        ) : (
          <ul className="pm-wcmd__list">
            {skills.map((s) => (
              <ItemRow
                key={s.name}
                data={{ "data-skill": s.name }}
                title={<code>{s.name}</code>}
                description={s.description}
                detail={skillDetail(
                  s,
                  s.uploadedBy ? firstName(ws.displayName(s.uploadedBy)) : null,
                )}
                actions={
                  owner && (
                    <>
                      {s.versions > 1 && (
                        <ConfirmButton
                          confirmLabel={`Remove v${s.version}`}
                          onConfirm={() => void remove(s, s.version)}
                        >
                          Undo v{s.version}
                        </ConfirmButton>
                      )}
                      <ConfirmButton
                        confirmLabel="Remove from every agent"
                        onConfirm={() => void remove(s, null)}
                      >
                        Remove
                      </ConfirmButton>
                    </>
                  )
                }
              />
            ))}
          </ul>
        )}
      </SettingsGroup>
    </div>
  );
}
