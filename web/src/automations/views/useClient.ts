// The automations client of the open workspace, made again when its REST client changes.
import { useMemo } from "react";
import { useWorkspace } from "../../lib/live";
import { automationsClient, type AutomationsClient } from "../client";

export function useClient(): AutomationsClient {
  const { api } = useWorkspace();
  return useMemo(() => automationsClient(api), [api]);
}
