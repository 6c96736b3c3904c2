import { mount } from 'svelte';
import './theme/theme.css';
import RootLayout from './views/frame/RootLayout.svelte';

// The page starts inside the body's only element, the display: contents wrapper.
mount(RootLayout, {
  target: document.body.firstElementChild as HTMLElement,
  props: { path: location.pathname },
});
