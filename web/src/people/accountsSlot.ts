// Where the profile's "Connected accounts" section comes from: nothing until an area provides
// it. Kept apart from the profile page so a provider can give it without loading the page.
import { createContext, type ComponentType } from "react";

export const ConnectedAccountsSlot = createContext<ComponentType | null>(null);
