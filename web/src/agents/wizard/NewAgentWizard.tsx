// The new-agent wizard, or the set-up flow of the premade agent chosen in it.
import { useState, useSyncExternalStore } from "react";
import { useWorkspace } from "../../lib/live";
import { premadeJobs } from "../premade";
import type { NewAgentWizardProps } from "./index";
import { Wizard } from "./Wizard";
import "./wizard.css";

export function NewAgentWizard({ premade, jobs = premadeJobs, ...props }: NewAgentWizardProps) {
  const [job, setJob] = useState<string | null>(premade ?? null);
  const [asked, setAsked] = useState(premade);
  if (asked !== premade) {
    setAsked(premade);
    setJob(premade ?? null);
  }
  const offered = useSyncExternalStore(jobs.subscribe, jobs.list);
  const entry = offered.find((j) => j.job === job);
  const Flow = entry?.Flow;
  // The form starts from their computers: wait for the workspace to know them.
  const { ready } = useWorkspace().state;
  if (!ready && !Flow) return <p className="pm-wizard__note">Loading…</p>;
  return (
    <>
      {Flow && <Flow onNavigate={props.onNavigate} onCancel={() => setJob(null)} />}
      {/* Kept while a premade flow shows, so going back finds the form as it was. */}
      {ready && <Wizard {...props} premade={offered} hidden={!!Flow} onPremade={setJob} />}
    </>
  );
}
